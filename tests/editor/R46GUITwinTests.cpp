/*
 * Checks that step twin sliders and faded-out controls on R46GUI are shown and accept presses only
 * where they should, across full or compact layout, stereo or mono input (mono set before or after
 * opening), and both step switches. A press is found with getComponentAt at a control's centre,
 * and it counts for the control when it lands on the control or on one of its children, such as
 * its text box. After setup, timer ids 4 and 0 are called by hand to apply dimming and twin
 * visibility.
 */
#include "R46GUITestSupport.h"
#include "presets/PresetFormat.h"
#include "processor/PluginProcessorSeam.h"

using paneltest::Panel;
using paneltest::setParameter;

namespace
{
    enum class Input
    {
        stereo,
        monoAtOpen,
        monoWhileOpen
    };

    const char* inputName (Input input)
    {
        return input == Input::stereo ? "stereo" : input == Input::monoAtOpen ? "mono at open"
                                                                              : "mono while open";
    }

    // What a press at the middle of c lands on, as the framework finds it in a shown panel.
    juce::Component* pressedAt (R46GUI& gui, juce::Component& c)
    {
        // getComponentAt finds nothing in a hidden component, so the panel is shown before the
        // lookup.
        gui.setVisible (true);
        return gui.getComponentAt (c.getBounds().getCentre());
    }

    // A knob's own text box is part of it.
    bool reaches (juce::Component* hit, juce::Component& c)
    {
        return hit == &c || c.isParentOf (hit);
    }
}

TEST (R46GUITwins, ShownExactlyWhereTheirKnobIsAndTheirSwitchIsOn)
{
    // 2 × 3 × 2 × 2 gives 24 cases, each on a fresh Panel.
    for (const bool compact : { false, true })
        for (const auto input : { Input::stereo, Input::monoAtOpen, Input::monoWhileOpen })
            for (const bool releaseAttackSteps : { false, true })
                for (const bool linkSteps : { false, true })
                {
                    Panel panel ([&] (PluginProcessor& p) {
                        // An extra-state value of 2 selects the compact layout and 1 the full one;
                        // the panel height 281 or 411 is chosen to match.
                        PluginProcessorSeam::setEXTRAState (p, compact ? 2 : 1, Globals::pEasyBtn, Globals::pEXTRATree);
                        setParameter (p, pStepContBtn, releaseAttackSteps ? 1.0f : 0.0f);
                        setParameter (p, pLinkStepContBtn, linkSteps ? 1.0f : 0.0f);

                        if (input == Input::monoAtOpen)
                            paneltest::useMainLayout (p, juce::AudioChannelSet::mono());
                    },
                                 962, compact ? 281 : 411);
                    auto& gui = *panel;
                    gui.timerCallback (4);
                    gui.timerCallback (0);

                    if (input == Input::monoWhileOpen)
                    {
                        paneltest::useMainLayout (*panel.processor, juce::AudioChannelSet::mono());
                        gui.timerCallback (4);
                        gui.timerCallback (0);
                    }

                    SCOPED_TRACE (juce::String (compact ? "compact, " : "full, ") + inputName (input)
                                  + ", steps " + (releaseAttackSteps ? "on" : "off") + ", link steps " + (linkSteps ? "on" : "off"));

                    struct Expected
                    {
                        MSlider& twin;
                        bool visible, takesPress;
                    };

                    // The link knob is offered in the full layout with a stereo input; one
                    // that went mono while open stays in its place, faded out.
                    const bool linkOffered = ! compact && input != Input::monoAtOpen;
                    // The link knob stays visible when the input goes mono while the panel is
                    // open, but is shown only for stereo, so its twin may be visible yet must not
                    // take a press.
                    const bool linkShown = linkOffered && input == Input::stereo;

                    const Expected rows[] {
                        { gui.attackStpSldr, releaseAttackSteps, releaseAttackSteps },
                        { gui.releaseStpSldr, releaseAttackSteps, releaseAttackSteps },
                        { gui.linkStepSldr, linkSteps && linkOffered, linkSteps && linkShown },
                    };

                    for (const auto& row : rows)
                    {
                        SCOPED_TRACE (row.twin.getName());
                        EXPECT_EQ (row.twin.isVisible(), row.visible);

                        auto* hit = pressedAt (gui, row.twin);
                        EXPECT_EQ (reaches (hit, row.twin), row.takesPress);

                        if (hit != nullptr) // a twin of a knob the layout leaves out may lie beyond the panel
                        {
                            // Whatever a press lands on must not be fully faded out.
                            EXPECT_GT (hit->getAlpha(), 0.0f) << "a faded-out control took the press: " << hit->getName();
                        }
                    }

                    // Nor do the faded link knob and its switch take a press.
                    for (auto* c : std::initializer_list<juce::Component*> { &gui.linkSldr, &gui.linkStepContBtn })
                    {
                        // Only faded but still visible link controls are checked, since those are
                        // the ones a press could still reach.
                        if (c->isVisible() && c->getAlpha() == 0.0f)
                        {
                            EXPECT_FALSE (reaches (pressedAt (gui, *c), *c)) << c->getName();
                        }
                    }
                }
}

TEST (R46GUITwins, AFadedOutOscillatorTypeKnobTakesNoPress)
{
    // Oversampling is off before opening; after a timer-4 tick the OS type knob is at alpha 0 and
    // must not take a press, and once oversampling is on and another tick has run it must take
    // one.
    Panel panel ([] (PluginProcessor& p) { setParameter (p, pOSBtn, 0.0f); });
    auto& gui = *panel;
    gui.timerCallback (4);
    ASSERT_EQ (gui.osTypeSldr.getAlpha(), 0.0f);
    EXPECT_FALSE (reaches (pressedAt (gui, gui.osTypeSldr), gui.osTypeSldr));

    setParameter (*panel.processor, pOSBtn, 1.0f);
    gui.timerCallback (4);
    EXPECT_TRUE (reaches (pressedAt (gui, gui.osTypeSldr), gui.osTypeSldr));
}

TEST (R46GUITwins, LinkTextBoxFollowsTheParameterTextWhenTheStepSwitchMoves)
{
    for (const float link : { 0.0f, 50.0f, 100.0f })
    {
        Panel panel ([link] (PluginProcessor& p) {
            setParameter (p, pLinkStepContBtn, 1.0f);
            setParameter (p, pLinkSldr, link);
        });
        auto& gui = *panel;
        auto* parameter = panel.processor->apvts.getParameter (pLinkSldr);

        // The look gives the knob its text box when it is first drawn.
        gui.linkSldr.createComponentSnapshot (gui.linkSldr.getLocalBounds());
        juce::Label* box = nullptr;

        // The last Label child of the knob is taken as its text box.
        for (auto* child : gui.linkSldr.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                box = label;

        ASSERT_NE (box, nullptr);

        // Switching on and off twice checks that the text follows the parameter in both
        // directions.
        for (const bool steps : { false, true, false, true })
        {
            gui.linkStepContBtn.setToggleState (steps, juce::sendNotificationSync);
            gui.timerCallback (0);
            // Pumps posted messages so that any text update queued by the switch has run before
            // the text is compared.
            ASSERT_TRUE (testpump::throughPosted());

            SCOPED_TRACE (juce::String (link) + (steps ? ", steps on" : ", steps off"));
            EXPECT_EQ (box->getText(), parameter->getCurrentValueAsText());
        }
    }
}
