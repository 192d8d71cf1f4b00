/*
 * Drives the R46GUI panel's buttons, sliders, timer callback and mouse handlers directly on a test
 * Panel, then checks parameter values, extra-state entries, visibility and alpha. A click is
 * simulated by flipping a button's toggle state with synchronous notification, so the panel's
 * listeners have run before the next assertion. Timed behaviour is tested by calling timerCallback
 * with an id (0 or 4) instead of waiting for real timers. Modifier keys are forced through
 * ScopedModifiers, which clears them again at scope exit so later tests start with no keys held.
 */
#include "KnobRig.h"
#include "support/InfoDumpClicks.h"
#include "R46GUITestSupport.h"

#include "platform/Locations.h"
#include "presets/PresetFormat.h"
#include "processor/PluginProcessorSeam.h"

using paneltest::Panel;
using paneltest::setParameter;

namespace
{
    // Reads a parameter in its real units by mapping its normalised 0..1 value back through its
    // range, so a value set as -20 reads back as -20; id must name an existing parameter because
    // the pointer is used unchecked.
    float valueOf (PluginProcessor& p, const juce::String& id)
    {
        auto* parameter = p.apvts.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    // The parameters of a state blob, without the extra entries the browser rewrites.
    juce::String parametersOf (const juce::MemoryBlock& blob)
    {
        // A blob that does not hold XML state gives null here, and then compares as an empty
        // string.
        auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());

        if (xml == nullptr)
            return {};

        // Only the pEXTRATree children are removed; every parameter entry stays in the text that
        // the callers compare.
        xml->deleteAllChildElementsWithTagName (Globals::pEXTRATree);
        return xml->toString();
    }

    void click (juce::Button& b)
    {
        // sendNotificationSync runs the button's listeners before returning, which stands in for a
        // user click; calling it again flips the button back.
        b.setToggleState (! b.getToggleState(), juce::sendNotificationSync);
    }

    // Writes the global current modifiers that the panel's timer reads, and resets them to none on
    // destruction so a failing assertion cannot leave keys held.
    struct ScopedModifiers
    {
        explicit ScopedModifiers (int flags) { set (flags); }
        ~ScopedModifiers() { set (0); }
        void set (int flags) { juce::ModifierKeys::currentModifiers = juce::ModifierKeys (flags); }
    };
}

TEST (R46GUISwitches, CompareSlotsAndCopy)
{
    Panel panel;
    auto& p = *panel.processor;
    setParameter (p, pThresholdSldr, -20.0f);

    juce::MemoryBlock before;
    p.getStateInformation (before);

    click (panel->abBtn);
    EXPECT_EQ (p.extraState.abActiveSlot, 1);
    click (panel->abBtn);
    EXPECT_EQ (p.extraState.abActiveSlot, 0);

    juce::MemoryBlock after;
    p.getStateInformation (after);
    EXPECT_EQ (parametersOf (after), parametersOf (before)) << "A, B and back to A leaves every parameter as it was";
    EXPECT_EQ (valueOf (p, pThresholdSldr), -20.0f);

    // Copy A into B, change A, show B: the copy.
    click (panel->abStoreBtn);
    setParameter (p, pThresholdSldr, -30.0f);
    // After the store, B holds -20 while A has been changed to -30, so switching shows B's -20 and
    // switching back restores A's -30.
    click (panel->abBtn);
    EXPECT_EQ (valueOf (p, pThresholdSldr), -20.0f);
    click (panel->abBtn);
    EXPECT_EQ (valueOf (p, pThresholdSldr), -30.0f);
}

TEST (R46GUISwitches, ComparingToAPresetNameOutsideTheFolderRecordsNothing)
{
    Panel panel;
    auto& p = *panel.processor;

    // A name with ../ parts points outside the presets folder; the compare switch must leave it as
    // is, mark nothing as just loaded, and keep the browser at the root folder.
    PluginProcessorSeam::setEXTRAState (p, "../../x", Globals::pPresetName, Globals::pEXTRATree);
    click (panel->abStoreBtn);
    // Reset here so the check after the click shows whether the switch itself set it.
    panel->presetManager.presetJustLoaded = 0;

    click (panel->abBtn);

    EXPECT_EQ (PluginProcessorSeam::getEXTRAState (p, Globals::pPresetName, Globals::pEXTRATree).toString(), "../../x");
    EXPECT_EQ (panel->presetManager.presetJustLoaded, 0);
    EXPECT_EQ (panel->presetManager.listModel.currentFolder, platform::presetsFolder());

    // A name inside the folder: the browser shows its folder with the preset selected and records it.
    const auto preset = platform::presetsFolder().getChildFile ("Drums/Tight" + Globals::PresetExtention);
    // Two presets share the subfolder so the selected row can be checked; the test expects Tight
    // at row 1 of the two.
    statetest::writePreset (preset, statetest::stateText (""));
    statetest::writePreset (preset.getSiblingFile ("Airy" + Globals::PresetExtention), statetest::stateText (""));
    PluginProcessorSeam::setEXTRAState (p, "Drums/Tight", Globals::pPresetName, Globals::pEXTRATree);
    click (panel->abStoreBtn);
    click (panel->abBtn);

    auto& model = panel->presetManager.listModel;
    EXPECT_EQ (model.currentFolder, preset.getParentDirectory());
    ASSERT_EQ (model.presetFiles.size(), 2);
    EXPECT_EQ (panel->presetManager.presetList.getSelectedRow(), 1);
    EXPECT_EQ (panel->presetManager.presetJustLoaded, 1);
    EXPECT_EQ (panel->presetManager.currentPresetFile, preset);
}

TEST (R46GUISwitches, LimiterModeShowsItsControls)
{
    Panel panel;
    auto& gui = *panel;

    struct Row
    {
        double mode;
        bool threshold, meter, release, knee;
    };

    const Row rows[] {
        { 0.0, false, false, false, false },
        { 1.0, true, true, true, false },
        { 2.0, true, true, false, true },
        { 3.7, false, false, false, false },
    };

    for (auto& r : rows)
    {
        // The value is written to the slider's value object and sliderValueChanged is called by
        // hand, so the panel reacts exactly once per row.
        gui.bwLimiterModeSldr.getValueObject() = r.mode;
        gui.sliderValueChanged (&gui.bwLimiterModeSldr);

        // Rows: mode 0 hides all four controls, 1 shows threshold, meter and release, 2 swaps
        // release for knee, and the out-of-range 3.7 hides them all again.
        SCOPED_TRACE (r.mode);
        EXPECT_EQ (gui.bwLimiterThrSldr.isVisible(), r.threshold);
        EXPECT_EQ (gui.outputGrMeter.isVisible(), r.meter);
        EXPECT_EQ (gui.bwLimiterRlsSldr.isVisible(), r.release);
        EXPECT_EQ (gui.clipperKneeSldr.isVisible(), r.knee);
    }
}

TEST (R46GUISwitches, StepButtonsThemeAndWindowSize)
{
    // A size other than the default 962x411 lets the save-size check tell the stored size apart
    // from the default.
    Panel panel ({}, 1200, 513);
    auto& p = *panel.processor;

    click (*panel->ratioStepBtns[3]);
    click (*panel->kneeStepBtns[4]);
    // The step values arrive through the processor, so the test pumps messages until ratio reads 3
    // and knee reads 4.
    EXPECT_TRUE (testpump::until ([&] { return valueOf (p, pRatioSldr) == 3.0f && valueOf (p, pKneeSldr) == 4.0f; }));

    // The stored theme entry is 1 or 2, never 0: starting off, one click stores 2 and sets theme
    // 1, and the second click stores 1.
    const bool on = panel->themeBtn.getToggleState();
    InfoDumpClicks clicks (p);
    click (panel->themeBtn);
    EXPECT_EQ ((int) PluginProcessorSeam::getEXTRAState (p, Globals::pThemeBtn, Globals::pEXTRATree), on ? 1 : 2);
    EXPECT_EQ (clicks.count, 1);
    EXPECT_EQ (p.theme, on ? 0 : 1);
    click (panel->themeBtn);
    EXPECT_EQ ((int) PluginProcessorSeam::getEXTRAState (p, Globals::pThemeBtn, Globals::pEXTRATree), on ? 2 : 1);

    // Cleared first, so the flag being set afterwards proves that saving the size raised it.
    p.extraState.redDotPending = false;
    click (panel->saveSizeBtn);
    EXPECT_EQ ((int) PluginProcessorSeam::getEXTRAState (p, Globals::pWindowWidth, Globals::pEXTRATree), 1200);
    EXPECT_EQ ((int) PluginProcessorSeam::getEXTRAState (p, Globals::pWindowHeight, Globals::pEXTRATree), 513);
    EXPECT_TRUE (p.extraState.redDotPending.load());
}

TEST (R46GUITimers, TwinsSnapTheirKnobsWhenTheStepSwitchGoesOn)
{
    struct Row
    {
        juce::String id;
        float value;
        double twin, knob;
    };

    // Each row starts with both step switches off and the knob between steps; turning a switch on
    // must show the twin and snap the knob, e.g. release 23.7 gives twin 10 and knob 22, and the
    // parameter must follow within 0.01.
    const Row rows[] {
        { pReleaseSldr, 23.7f, 10.0, 22.0 },
        { pAttackSldr, 2.5f, 1.0, 2.0 },
        { pLinkSldr, 50.0f, 2.0, 40.0 },
    };

    for (auto& r : rows)
    {
        // The callback runs before the editor is built, so the panel opens with the switches
        // already off.
        Panel panel ([&r] (PluginProcessor& p) {
            setParameter (p, pStepContBtn, 0.0f);
            setParameter (p, pLinkStepContBtn, 0.0f);
            setParameter (p, r.id, r.value);
        });

        auto& gui = *panel;
        const bool link = r.id == pLinkSldr;
        auto& twin = link ? gui.linkStepSldr : r.id == pAttackSldr ? gui.attackStpSldr
                                                                   : gui.releaseStpSldr;
        auto& knob = link ? gui.linkSldr : r.id == pAttackSldr ? gui.attackSldr
                                                               : gui.releaseSldr;
        auto& stepSwitch = link ? gui.linkStepContBtn : gui.stepContBtn;

        SCOPED_TRACE (r.id);
        // Timer id 0 is the tick that updates twin visibility.
        gui.timerCallback (0);
        EXPECT_FALSE (twin.isVisible()) << "the switch is off";

        click (stepSwitch);
        gui.timerCallback (0);
        EXPECT_TRUE (twin.isVisible());
        EXPECT_EQ (twin.getValue(), r.twin);
        EXPECT_EQ (knob.getValue(), r.knob);
        EXPECT_TRUE (testpump::until ([&] { return std::abs (valueOf (*panel.processor, r.id) - (float) r.knob) < 0.01f; }));

        click (stepSwitch);
        gui.timerCallback (0);
        EXPECT_FALSE (twin.isVisible());
    }
}

TEST (R46GUITimers, DimmingFollowsTheSwitches)
{
    Panel panel;
    auto& gui = *panel;
    auto& p = *panel.processor;

    // OS type follows the oversampling switch.
    setParameter (p, pOSBtn, 0.0f);
    // Timer id 4 is the tick that applies dimming: oversampling off gives the OS type knob alpha
    // 0, on gives 1.
    gui.timerCallback (4);
    EXPECT_EQ (gui.osTypeSldr.getAlpha(), 0.0f);
    setParameter (p, pOSBtn, 1.0f);
    gui.timerCallback (4);
    EXPECT_EQ (gui.osTypeSldr.getAlpha(), 1.0f);

    // A mono input fades the link trio in one tick; they keep their place.
    EXPECT_EQ (gui.linkSldr.getAlpha(), 1.0f);
    // The input turns mono while the panel is open; a single tick of timer 4 must bring all three
    // link controls to alpha 0 without moving them.
    paneltest::useMainLayout (p, juce::AudioChannelSet::mono());
    gui.timerCallback (4);

    for (auto* c : std::initializer_list<juce::Component*> { &gui.linkSldr, &gui.linkStepSldr, &gui.linkStepContBtn })
        EXPECT_EQ (c->getAlpha(), 0.0f);
}

TEST (R46GUITimers, OptionCommandOverASectionBypassesIt)
{
    Panel panel;
    auto& gui = *panel;
    auto& p = *panel.processor;
    // Hover is faked by swapping in a test for isMouseOverOrDragging that reports only the mix
    // slider as under the mouse.
    gui.isMouseOverOrDragging = [&gui] (juce::Component& c) { return &c == &gui.mixSldr; };

    const auto alt = juce::ModifierKeys::altModifier;
    const auto ctrl = juce::ModifierKeys::ctrlModifier;

    ScopedModifiers keys (alt);
    gui.timerCallback (0);
    // getParam is truthy while the section is on, so a false result means the section is bypassed.
    EXPECT_TRUE (p.getParam (pMixSldr)) << "Alt alone does nothing";

    keys.set (alt | ctrl);
    gui.timerCallback (0);
    EXPECT_FALSE (p.getParam (pMixSldr));
    EXPECT_NEAR (gui.mixSldr.getAlpha(), 0.5f, 0.01f);
    EXPECT_FALSE (gui.mixSldr.isEnabled());
    EXPECT_TRUE (p.getParam (pBiasSldr)) << "only the section under the mouse";

    // Releasing only Ctrl keeps the bypass; it ends only once every key is up, which restores
    // alpha 1 and enables the slider again.
    keys.set (alt);
    gui.timerCallback (0);
    EXPECT_FALSE (p.getParam (pMixSldr)) << "Ctrl released, Alt still held";

    keys.set (0);
    gui.timerCallback (0);
    EXPECT_TRUE (p.getParam (pMixSldr));
    EXPECT_EQ (gui.mixSldr.getAlpha(), 1.0f);
    EXPECT_TRUE (gui.mixSldr.isEnabled());
}

TEST (R46GUITimers, ClosingThePanelWithTheChordHeldEndsEveryBypass)
{
    const juce::String sections[] { pScHpfFreq, pODSldr, pLinkSldr, pTxInSldr, pDynamicsSldr, pBiasSldr, pMixSldr };

    Panel panel;
    auto& p = *panel.processor;
    // Every component reports as under the mouse, so the chord bypasses every listed section at
    // once.
    panel->isMouseOverOrDragging = [] (juce::Component&) { return true; };

    ScopedModifiers keys (juce::ModifierKeys::altModifier | juce::ModifierKeys::ctrlModifier);
    panel->timerCallback (0);

    for (const auto& id : sections)
        ASSERT_FALSE (p.getParam (id)) << id;

    // The editor is destroyed while the chord is still held, and every section must be switched
    // back on.
    panel.panel.reset();

    for (const auto& id : sections)
        EXPECT_TRUE (p.getParam (id)) << id;
}

TEST (R46GUIMouse, TwinsHandTheirHoverToTheirKnobsLook)
{
    Panel panel;
    auto& gui = *panel;

    // Builds a mouse event at (5, 5) on the given component for the panel's mouse handlers.
    auto eventOn = [] (juce::Component& c) { return knobrig::eventOn (c, { 5.0f, 5.0f }, 0, {}); };

    // Entering the knob itself starts no fade on its look; entering its twin starts the knob
    // look's fade-in timer, and leaving the link twin starts the link look's hide timer.
    gui.mouseEnter (eventOn (gui.releaseSldr));
    EXPECT_FALSE (gui.releaseLAF.isTimerRunning (LAFs::SliderLAF::fadeInTimer)) << "only the twins are forwarded";

    gui.mouseEnter (eventOn (gui.releaseStpSldr));
    EXPECT_TRUE (gui.releaseLAF.isTimerRunning (LAFs::SliderLAF::fadeInTimer));
    EXPECT_FALSE (gui.attackLAF.isTimerRunning (LAFs::SliderLAF::fadeInTimer));

    gui.mouseExit (eventOn (gui.linkStepSldr));
    EXPECT_TRUE (gui.linkLAF.isTimerRunning (LAFs::SliderLAF::hideTimer));
}
