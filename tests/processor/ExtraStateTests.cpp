#include "support/StateTestSupport.h"
#include "presets/PresetFormat.h"

using namespace statetest;

namespace
{
    struct HostNotices : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.nonParameterStateChanged)
                ++count;
        }

        int count = 0;
    };
}

// Projects and presets hold what the string-keyed writes always stored: the
// typed writes store the same values of the same kinds, byte for byte.
TEST (ExtraState, TypedWritesStoreWhatTheEntriesAlwaysHeld)
{
    freshPresetsFolder();

    const struct
    {
        const char* what;
        std::function<void (ExtraState&)> typed;
        std::function<void (PluginProcessor&)> byName;
    } cases[] = {
        { "preset name", [] (ExtraState& s) { s.setPresetName ("Drums/Tight"); },
          [] (PluginProcessor& p) { p.setEXTRAState ("Drums/Tight", Globals::pPresetName, Globals::pEXTRATree); } },
        { "version", [] (ExtraState& s) { s.setVersion ("1.1.5"); },
          [] (PluginProcessor& p) { p.setEXTRAState ("1.1.5", Globals::pVersion, Globals::pEXTRATree); } },
        { "window size", [] (ExtraState& s) { s.setWindowSize (962, 411); },
          [] (PluginProcessor& p) {
              p.setEXTRAState (962, Globals::pWindowWidth, Globals::pEXTRATree);
              p.setEXTRAState (411, Globals::pWindowHeight, Globals::pEXTRATree);
          } },
        { "theme switch", [] (ExtraState& s) { s.setThemeSwitch (true); },
          [] (PluginProcessor& p) { p.setEXTRAState (2, Globals::pThemeBtn, Globals::pEXTRATree); } },
        { "theme option", [] (ExtraState& s) { s.setThemeOption (1); },
          [] (PluginProcessor& p) { p.setEXTRAState (1, Globals::pThemeOpt, Globals::pEXTRATree); } },
        { "layout switch", [] (ExtraState& s) { s.setLayoutSwitch (false); },
          [] (PluginProcessor& p) { p.setEXTRAState (1, Globals::pEasyBtn, Globals::pEXTRATree); } },
        { "meter mode", [] (ExtraState& s) { s.setMeterMode (2.0); },
          [] (PluginProcessor& p) { p.setEXTRAState (juce::var (2.0), Globals::pIOMeterMode, Globals::pEXTRATree); } },
        { "modified mark cleared", [] (ExtraState& s) { s.clearModifiedMark(); },
          [] (PluginProcessor& p) { p.setEXTRAState (juce::var (0), Globals::pRedDotState, Globals::pEXTRATree); } },
    };

    for (const auto& c : cases)
    {
        PluginProcessor typed, byName;
        const auto base = stateOf (typed);

        for (auto* p : { &typed, &byName })
            p->setStateInformation (base.getData(), (int) base.getSize());

        c.typed (typed.extraState);
        c.byName (byName);
        EXPECT_EQ (stateOf (typed), stateOf (byName)) << c.what;
        typed.stopTimer (0);
    }

    PluginProcessor processor;
    processor.extraState.setWindowSize (700, 300);
    EXPECT_EQ (processor.extraState.windowWidth().toString(), "700");
    EXPECT_EQ ((int) processor.extraState.windowHeight(), 300);
    EXPECT_EQ (processor.extraState.themeSwitch().toString(), "Invalid Tree!!") << "missing reads as before";
}

TEST (ExtraState, APresetMovedOnDiskTellsTheHostOnlyWhenItsNameChanged)
{
    freshPresetsFolder();
    PluginProcessor processor;
    HostNotices notices;
    processor.addListener (&notices);

    processor.extraState.setPresetName ("Old");
    processor.extraState.setMovedPresetName ("Old");
    EXPECT_EQ (notices.count, 0);

    processor.extraState.setMovedPresetName ("Drums/New");
    EXPECT_EQ (notices.count, 1);
    EXPECT_EQ (processor.getEXTRAState (Globals::pPresetName, Globals::pEXTRATree).toString(), "Drums/New");

    processor.removeListener (&notices);
}

TEST (ExtraState, TheCompareSlotsKeepTheStateThatIsNotShown)
{
    freshPresetsFolder();
    PluginProcessor processor;
    const auto start = stateOf (processor);
    EXPECT_EQ (processor.extraState.abStateA, start);
    EXPECT_EQ (processor.extraState.abStateB, start);

    setParameterValue (processor, pThresholdSldr, -30.0f);
    const auto edited = stateOf (processor);

    processor.extraState.showCompareSlot (1);
    EXPECT_EQ (processor.extraState.abActiveSlot, 1);
    EXPECT_EQ (processor.extraState.abStateA, edited);
    EXPECT_FLOAT_EQ (parameterValue (processor, pThresholdSldr), -10.0f);

    processor.extraState.showCompareSlot (0);
    EXPECT_EQ (processor.extraState.abActiveSlot, 0);
    EXPECT_FLOAT_EQ (parameterValue (processor, pThresholdSldr), -30.0f);

    // A shown: a copy goes into B.
    processor.extraState.copyIntoHiddenSlot (false);
    EXPECT_EQ (processor.extraState.abStateB, stateOf (processor));
}
