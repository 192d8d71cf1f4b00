/*
 * Tests that a freshly built panel matches the processor's stored state: start-up switches, the
 * A/B compare slot, child order, timer intervals, parameter attachments, hit shapes and the
 * stepped twin knobs. Each case builds a paneltest::Panel, optionally with a set-up function that
 * edits the processor before the panel reads it. Attachments are checked by moving each parameter
 * and pumping messages until its control follows.
 */
#include "R46GUITestSupport.h"
#include "presets/PresetFormat.h"
#include "processor/PluginProcessorSeam.h"

using paneltest::Panel;
using paneltest::setParameter;

// Each row covers one kind of stored entry: none stored leaves the theme switch on and the full
// layout; "1" turns both switches off; "2" turns both on and picks the compact layout.
TEST (R46GUIConstruction, StartUpSwitchesFollowTheStoredEntries)
{
    struct Row
    {
        const char* theme;
        const char* layout;
        bool themeOn, compact;
    };

    const Row rows[] {
        { nullptr, nullptr, true, false },
        { "1", "1", false, false },
        { "2", "2", true, true },
    };

    for (auto& r : rows)
    {
        Panel panel ([&r] (PluginProcessor& p) {
            // An entry is written only when the row has one, so the first row exercises the
            // defaults.
            if (r.theme != nullptr)
                PluginProcessorSeam::setEXTRAState (p, juce::String (r.theme).getIntValue(), Globals::pThemeBtn, Globals::pEXTRATree);
            if (r.layout != nullptr)
                PluginProcessorSeam::setEXTRAState (p, juce::String (r.layout).getIntValue(), Globals::pEasyBtn, Globals::pEXTRATree);
        });

        SCOPED_TRACE (r.theme == nullptr ? "missing" : r.theme);
        EXPECT_EQ (panel->themeBtn.getToggleState(), r.themeOn);
        EXPECT_EQ (panel->easyBtn.getToggleState(), r.compact);
        // The processor's design height follows the layout: 281 when compact, 411 when full.
        EXPECT_EQ (panel.processor->designHeight, r.compact ? 281.0 : 411.0);
        EXPECT_FALSE (panel->abBtn.getToggleState());
    }
}

// Slot B is chosen and the threshold moved to -20 before the panel exists; the panel must show
// slot B without running a compare click that could rewrite either slot or reload parameters.
TEST (R46GUIConstruction, SlotBShownAtOpeningIsTakenWithoutAClick)
{
    juce::MemoryBlock a, b;

    Panel panel ([&] (PluginProcessor& p) {
        setParameter (p, pThresholdSldr, -20.0f);
        p.extraState.abActiveSlot = 1;
        // Copied after the threshold and slot changes, so the comparisons below catch any write
        // made while the panel was built.
        a = p.extraState.abStateA;
        b = p.extraState.abStateB;
    });

    EXPECT_TRUE (panel->abBtn.getToggleState());
    EXPECT_EQ (panel->abStoreLAF.offFrame, 2) << "the copy button shows slot B's pair";
    EXPECT_EQ (panel->abStoreLAF.onFrame, 3);
    EXPECT_EQ (panel.processor->extraState.abActiveSlot, 1);
    EXPECT_EQ (panel.processor->extraState.abStateA, a) << "no compare click ran";
    EXPECT_EQ (panel.processor->extraState.abStateB, b);
    // The normalised value is converted back, so the threshold must still read -20 in its own
    // units.
    EXPECT_EQ (panel.processor->apvts.getParameter (pThresholdSldr)->convertFrom0to1 (panel.processor->apvts.getParameter (pThresholdSldr)->getValue()),
               -20.0f);
}

TEST (R46GUIConstruction, ComponentTreeNamesAndAttachments)
{
    Panel panel;
    auto& gui = *panel;

    ASSERT_GT (gui.getNumChildComponents(), 2);
    // Later children are painted in front, so the stars lie behind everything and the preset
    // browser in front of everything.
    EXPECT_EQ (gui.getChildComponent (0), &gui.extraComponent);
    EXPECT_EQ (gui.getChildComponent (gui.getNumChildComponents() - 1), &gui.presetManager);

    EXPECT_EQ (gui.infoDumpBtn.getParentComponent(), nullptr) << "never shown";
    EXPECT_EQ (gui.transitionComponent.getParentComponent(), nullptr) << "the window adds the fade";
    EXPECT_EQ (gui.sectionGrMeter.fullScale, 50.0f);
    // Timer 0 ticks every 100 ms and timer 4 every 30 ms.
    EXPECT_EQ (gui.getTimerInterval (0), 100);
    EXPECT_EQ (gui.getTimerInterval (4), 30);
    EXPECT_EQ (gui.lmtClpLedBtn.getParentComponent(), nullptr) << "placed, never shown";

    // Each named child finds its parameter by name; the unnamed ones and the twins none.
    int named = 0;

    for (auto* child : gui.getChildren())
    {
        // A child counts as named when its component name is a parameter ID that the value tree
        // state finds; the gain-reduction meter's ID must never appear among them.
        if (auto* parameter = panel.processor->apvts.getParameter (child->getName()))
        {
            ++named;
            EXPECT_NE (child->getName(), pGRMeter);
            (void) parameter;
        }
    }

    EXPECT_EQ (named, 31);

    for (auto* unnamed : std::initializer_list<juce::Component*> { &gui.hissBtn, &gui.subBtn, &gui.infoDumpBtn, &gui.themeBtn,
                                                                   &gui.easyBtn, &gui.abBtn, &gui.attackStpSldr, &gui.linkStepSldr })
        EXPECT_EQ (panel.processor->apvts.getParameter (unnamed->getName()), nullptr) << unnamed->getName();

    // Every one of the 34 parameters moves its control: the attachments exist.
    int attached = 0;

    for (auto& id : PluginProcessorSeam::parameterIds (*panel.processor))
    {
        if (id == pGRMeter)
            continue;

        // Three buttons are mapped explicitly because their names do not match their IDs; every
        // other control is found by its name.
        juce::Component* control = id == pInfoDump ? &gui.infoDumpBtn
                                   : id == pHWBtn  ? &gui.hissBtn
                                   : id == pSubBtn ? &gui.subBtn
                                                   : nullptr;

        for (auto* child : gui.getChildren())
        {
            if (control == nullptr && child->getName() == id)
                control = child;
        }

        ASSERT_NE (control, nullptr) << id;

        auto* parameter = panel.processor->apvts.getParameter (id);
        // The value is flipped to the far side so it always changes: for example, 0.2 becomes 1.0
        // and 0.7 becomes 0.0.
        const auto target = parameter->getValue() < 0.5f ? 1.0f : 0.0f;
        parameter->setValueNotifyingHost (target);

        auto* s = dynamic_cast<juce::Slider*> (control);
        auto* b = dynamic_cast<juce::Button*> (control);
        ASSERT_TRUE (s != nullptr || b != nullptr) << id;

        // A slider must reach the converted target within 1e-3; a button must be on exactly when
        // the target is 1.
        const auto moved = [&] {
            if (s != nullptr)
                return std::abs (s->getValue() - parameter->convertFrom0to1 (target)) < 1.0e-3;

            return b->getToggleState() == (target > 0.5f);
        };

        EXPECT_TRUE (testpump::until (moved)) << id;

        ++attached;
    }

    // The gain-reduction meter is skipped, so this count covers only parameters that have a
    // control.
    EXPECT_EQ (attached, 34);

    ASSERT_EQ (gui.ratioStepBtns.size(), 7);
    ASSERT_EQ (gui.kneeStepBtns.size(), 5);

    // The seven ratio step buttons are named ratio0btn to ratio6btn, and each starts at half
    // opacity.
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (gui.ratioStepBtns[i]->getName(), "ratio" + juce::String (i) + "btn");
        EXPECT_NEAR (gui.ratioStepBtns[i]->getAlpha(), 0.5f, 0.01f);
    }

    EXPECT_EQ (gui.kneeStepBtns[4]->getName(), "knee4btn");
    EXPECT_NEAR (gui.kneeStepBtns[4]->getAlpha(), 0.5f, 0.01f);
}

TEST (R46GUIConstruction, HitShapesPerKnobKind)
{
    Panel panel;
    auto& gui = *panel;

    struct Row
    {
        juce::Component* control;
        juce::Point<int> inside, outside;
    };

    // Each row pairs a point inside the control's hit shape with one inside its bounds but outside
    // the shape, as the check below confirms, so only the shape can reject it.
    const Row rows[] {
        { &gui.attackSldr, { 29, 85 }, { 75, 100 } },
        { &gui.psiSldr, { 29, 85 }, { 75, 100 } },
        { &gui.kneeSldr, { 46, 85 }, { 1, 100 } },
        { &gui.releaseSldr, { 53, 85 }, { 2, 100 } },
        { &gui.dynamicsSldr, { 111, 41 }, { 120, 2 } },
        { &gui.txInSldr, { 34, 34 }, { 1, 1 } },
        { &gui.mixSldr, { 34, 34 }, { 1, 1 } },
        { &gui.trimOutSldr, { 33, 14 }, { 1, 1 } },
        { &gui.odSldr, { 47, 46 }, { 1, 1 } },
        { &gui.thresholdSldr, { 56, 58 }, { 2, 2 } },
        { &gui.ratioSldr, { 56, 58 }, { 2, 2 } },
        { &gui.lookAheadBtn, { 10, 5 }, { 10, 25 } },
        { &gui.soulBtn, { 10, 19 }, { 10, 20 } },
    };

    for (auto& r : rows)
    {
        SCOPED_TRACE (r.control->getName());
        ASSERT_TRUE (r.control->getLocalBounds().contains (r.outside));
        EXPECT_TRUE (r.control->hitTest (r.inside.x, r.inside.y));
        EXPECT_FALSE (r.control->hitTest (r.outside.x, r.outside.y));
    }

    gui.osTypeSldr.setAlpha (1.0f); // shown, as while oversampling is on
    EXPECT_TRUE (gui.osTypeSldr.hitTest (0, 0)) << "whole bounds";
    EXPECT_TRUE (gui.linkSldr.hitTest (76, 60)) << "the middle of the link's text strip";
    EXPECT_FALSE (gui.linkStepSldr.hitTest (76, 71)) << "the twin's rectangle lies outside it";
}

// With both step-continuous switches off, a stepped twin starts on the label nearest the value:
// attack 7.3 gives 7, 6.9 gives 6, and 9.4 still gives 7; link 50 gives 2.
TEST (R46GUIConstruction, TwinsStartOnTheNearestLabel)
{
    struct Row
    {
        const char* id;
        float value;
        int index;
    };

    const Row rows[] {
        { pAttackSldr.toRawUTF8(), 7.3f, 7 },
        { pAttackSldr.toRawUTF8(), 6.9f, 6 },
        { pAttackSldr.toRawUTF8(), 9.4f, 7 },
        { pLinkSldr.toRawUTF8(), 50.0f, 2 },
    };

    for (auto& r : rows)
    {
        Panel panel ([&r] (PluginProcessor& p) {
            setParameter (p, pStepContBtn, 0.0f);
            setParameter (p, pLinkStepContBtn, 0.0f);
            setParameter (p, r.id, r.value);
        });

        auto& twin = juce::String (r.id) == pLinkSldr ? panel->linkStepSldr : panel->attackStpSldr;
        EXPECT_EQ (twin.getValue(), (double) r.index) << r.id << " " << r.value;
    }

    // A set-up with an asynchronous notification neither calls nor queues the panel.
    Panel panel;
    panel->bwLimiterModeSldr.setValue (0.0, juce::dontSendNotification);
    panel->bwLimiterThrSldr.setVisible (true);
    // After the posted messages are pumped, the threshold knob stays visible, so the asynchronous
    // set-up did not run the mode's handling.
    panel->setupSlider (panel->bwLimiterModeSldr, panel->bwLimiterModeLAF, juce::sendNotificationAsync);
    ASSERT_TRUE (testpump::throughPosted());
    EXPECT_TRUE (panel->bwLimiterThrSldr.isVisible());

    // A synchronous set-up runs the mode's handling at once, and at mode 0 that hides the
    // threshold knob.
    panel->setupSlider (panel->bwLimiterModeSldr, panel->bwLimiterModeLAF, juce::sendNotification);
    EXPECT_FALSE (panel->bwLimiterThrSldr.isVisible());
}
