/*
 * Tests how the theme choice made from the editor menu spreads through the preset folder: which
 * preset files are rewritten, which keep their bytes, how failed writes are gathered into one
 * message box, and how the current preset's modified mark reacts. Message boxes and file faults go
 * through platform test hooks, and the first test sets both back to empty before it ends.
 */
#include "EditorTestSupport.h"
#include "support/InfoDumpClicks.h"
#include "platform/MessageBox.h"
#include "platform/FileOperations.h"
#include "presets/PresetFormat.h"
#include "processor/CurrentPreset.h"
#include "processor/PluginProcessorSeam.h"

#include <map>

using editortest::Window;

namespace
{
    // The path under folder with the preset extension added, so subfolders come from slashes in
    // path.
    juce::File presetAt (const juce::File& folder, const juce::String& path)
    {
        return folder.getChildFile (path + Globals::PresetExtention);
    }

    // A state with a preset name and, unless themeOption is empty, a theme entry. An empty option
    // gives a preset that has entries but no theme entry.
    juce::String stateWithTheme (const juce::String& themeOption)
    {
        auto children = statetest::entryXml (Globals::pPresetName, "p");

        if (themeOption.isNotEmpty())
            children << statetest::entryXml (Globals::pThemeOpt, themeOption);

        return statetest::stateText (children);
    }
}

TEST (PluginEditorThemeSettings, ReachesEveryPresetOfTheTreeAndCountsWhatCouldNotBeWritten)
{
    std::vector<juce::String> boxes;
    platform::setMessageBoxForTesting ([&boxes] (const juce::String& title, const juce::String& message) { boxes.push_back (title + "|" + message); });

    Window window;
    const auto presets = window.presets;
    const auto outside = presets.getParentDirectory().getChildFile ("Elsewhere");

    // Presets that take the choice, at every depth; the new entry of one without
    // it is written with the chosen value too.
    const juce::StringArray changing { "top", "Sub/bright", "Sub/Deeper/follow", "Sub/Deeper/without" };
    statetest::writePreset (presetAt (presets, "top"), stateWithTheme ("2"));
    statetest::writePreset (presetAt (presets, "Sub/bright"), stateWithTheme ("2"));
    statetest::writePreset (presetAt (presets, "Sub/Deeper/follow"), stateWithTheme ("3"));
    statetest::writePreset (presetAt (presets, "Sub/Deeper/without"), stateWithTheme ({}));

    // Files that keep every byte: no extra entries, not a state, already dark,
    // too large to read whole, refused by the disk.
    statetest::writePreset (presetAt (presets, "Sub/bare"), statetest::stateText (statetest::paramXml (pReleaseSldr, "5")));
    ASSERT_TRUE (presetAt (presets, "Sub/garbage").replaceWithText ("not a preset"));
    statetest::writePreset (presetAt (presets, "Sub/Deeper/dark"), stateWithTheme ("1"));
    // One byte over the envelope's maximum, so the file cannot be read whole and counts as not
    // written.
    ASSERT_TRUE (presetAt (presets, "Sub/huge").replaceWithText (juce::String::repeatedString ("x", (int) StateEnvelope::maxBytes + 1)));
    statetest::writePreset (presetAt (presets, "Sub/refused"), stateWithTheme ("3"));

    // Links that lead outside the folder, to a folder and to a file.
    statetest::writePreset (presetAt (outside, "far"), stateWithTheme ("2"));
    statetest::writePreset (presetAt (outside, "Inner/farther"), stateWithTheme ("2"));
    // Symbolic links lead out of the folder. The rewrite must not follow them, so the files
    // outside keep their bytes.
    ASSERT_TRUE (outside.createSymbolicLink (presets.getChildFile ("Sub/Linked"), true));
    ASSERT_TRUE (presetAt (outside, "far").createSymbolicLink (presetAt (presets, "Sub/far link"), true));

    // Bytes of each file that must stay unchanged, keyed by path. Outside files get an outside/
    // prefix to keep their keys apart.
    std::map<juce::String, juce::MemoryBlock> before;

    for (const auto& path : { "Sub/bare", "Sub/garbage", "Sub/Deeper/dark", "Sub/huge", "Sub/refused" })
        before[path] = statetest::fileBytes (presetAt (presets, path));

    for (const auto& path : { "far", "Inner/farther" })
        before[juce::String ("outside/") + path] = statetest::fileBytes (presetAt (outside, path));

    // Tests run as root: the disk is told to refuse this one file.
    platform::setFileFaultForTesting ([refused = presetAt (presets, "Sub/refused")] (platform::FileStep step, const juce::File& file) { return step == platform::FileStep::write && file == refused; });

    window->windowMenuHandler (PluginEditor::themeDarkId);
    EXPECT_EQ (window.processor->theme, 0) << "the panel turns dark at once";
    ASSERT_TRUE (window.waitForPresetWrites());
    // Cleared after the writes, so the refusal applies to the first choice only. The later bright
    // choice then rewrites Sub/refused.
    platform::setFileFaultForTesting ({});

    for (const auto& path : changing)
    {
        const auto xml = statetest::presetXml (presetAt (presets, path));
        ASSERT_NE (xml, nullptr) << path;
        EXPECT_EQ (statetest::entryValues (*xml, Globals::pThemeOpt), juce::StringArray ("1")) << path;
    }

    for (const auto& path : { "Sub/bare", "Sub/garbage", "Sub/Deeper/dark", "Sub/huge", "Sub/refused" })
        EXPECT_EQ (statetest::fileBytes (presetAt (presets, path)), before[path]) << path;

    for (const auto& path : { "far", "Inner/farther" })
        EXPECT_EQ (statetest::fileBytes (presetAt (outside, path)), before[juce::String ("outside/") + path]) << path;

    EXPECT_TRUE (presetAt (presets, "Sub/far link").isSymbolicLink()) << "the link stays a link";

    // One box for all: the file too large to read and the one the disk refused.
    ASSERT_EQ (boxes.size(), 1u);
    // The count is 2: the huge file and the refused one. The garbage, bare and already-dark files
    // are not reported.
    EXPECT_TRUE (boxes[0].startsWith ("Theme Settings|2 preset files")) << boxes[0];
    EXPECT_TRUE (window.dialogs.empty());

    // With every file readable and the disk willing, nothing is reported.
    boxes.clear();
    // The huge file is deleted so the second run has nothing to report.
    ASSERT_TRUE (presetAt (presets, "Sub/huge").deleteFile());
    window->windowMenuHandler (PluginEditor::themeBrightId);
    ASSERT_TRUE (window.waitForPresetWrites());
    EXPECT_TRUE (boxes.empty());
    EXPECT_EQ (statetest::entryValues (*statetest::presetXml (presetAt (presets, "Sub/refused")), Globals::pThemeOpt), juce::StringArray ("2"));

    // A read-only preset keeps its bytes, and the box says it was not written.
    const auto locked = presetAt (presets, "Sub/locked");
    statetest::writePreset (locked, stateWithTheme ("2"));
    // A read-only file gets its own wording in the box, apart from the count of failed files.
    ASSERT_TRUE (locked.setReadOnly (true));
    const auto lockedBytes = statetest::fileBytes (locked);
    window->windowMenuHandler (PluginEditor::themeDarkId);
    ASSERT_TRUE (window.waitForPresetWrites());
    EXPECT_EQ (statetest::fileBytes (locked), lockedBytes);
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0], "Theme Settings|1 read-only preset file was not written; it keeps its former theme setting.");

    // Sets the hook back so later tests get the normal message box.
    platform::setMessageBoxForTesting ({});
}

TEST (PluginEditorThemeSettings, TheCurrentPresetIsNotMarkedModifiedByAChoiceEveryPresetNowHolds)
{
    Window window;
    auto& processor = *window.processor;
    const auto current = presetAt (window.presets, "current");
    statetest::writePreset (current, stateWithTheme ("2"));
    statetest::writePreset (presetAt (window.presets, "Sub/other"), stateWithTheme ("3"));

    ASSERT_TRUE (CurrentPreset::loadIntoProcessor (processor, current));
    // Clears the mark and restarts the watch after the load, so any later mark comes from what
    // follows.
    processor.extraState.clearModifiedMark();
    processor.extraState.startModifiedWatch();

    // A few rounds of the processor and panel timers, with posted messages drained, let the loaded
    // state settle before the mark is checked.
    for (int tick = 0; tick < 3; ++tick)
    {
        PluginProcessorSeam::timerCallback (processor, 0);
        window->mainPanel.timerCallback (0);
        ASSERT_TRUE (testpump::throughPosted());
    }

    ASSERT_FALSE (processor.extraState.redDot.load());

    InfoDumpClicks clicks (processor);
    window->windowMenuHandler (PluginEditor::themeDarkId);
    ASSERT_TRUE (window.waitForPresetWrites());
    EXPECT_EQ (clicks.count, 1) << "the host hears of it by a click";

    // The same rounds after the choice. The current file now holds option 1 too, so the changed
    // entry must not mark the preset modified.
    for (int tick = 0; tick < 3; ++tick)
    {
        window->mainPanel.timerCallback (0);
        ASSERT_TRUE (testpump::throughPosted());
        PluginProcessorSeam::timerCallback (processor, 0);
    }

    EXPECT_FALSE (processor.extraState.redDot.load()) << "the file holds the choice too";

    for (const auto& path : { "current", "Sub/other" })
    {
        const auto xml = statetest::presetXml (presetAt (window.presets, path));
        ASSERT_NE (xml, nullptr) << path;
        EXPECT_EQ (statetest::entryValues (*xml, Globals::pThemeOpt), juce::StringArray ("1")) << path;
    }

    // A knob turned afterwards still marks it.
    processor.apvts.getParameter (pReleaseSldr)->setValueNotifyingHost (0.3f);
    PluginProcessorSeam::timerCallback (processor, 0);
    EXPECT_TRUE (processor.extraState.redDot.load());
}
