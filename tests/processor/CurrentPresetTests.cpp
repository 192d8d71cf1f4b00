/*
 * Tests the current-preset helpers. They cover mapping a preset file to the name entry kept in
 * state and back, reading the stored modified mark, loading a preset file into a processor, and
 * the modified watch that sets the mark. Most tests build a PluginProcessor over a fresh presets
 * folder and read its EXTRA entries through PluginProcessorSeam and ExtraStateSeam. A failed load
 * must leave the serialized state exactly as it was. Once the mark is cleared, the watch must be
 * started again before edits can set it.
 */
#include "support/StateTestSupport.h"
#include "processor/ExtraStateSeam.h"

#include "presets/PresetFormat.h"
#include "processor/CurrentPreset.h"
#include "processor/PluginProcessorSeam.h"

#include <cstring>

using namespace statetest;

namespace
{
    juce::String extension() { return Globals::PresetExtention; }

    // Reads one EXTRA entry as text; a missing entry comes back as "Invalid Tree!!".
    juce::String entryText (PluginProcessor& processor, const juce::String& id)
    {
        return PluginProcessorSeam::getEXTRAState (processor, id, Globals::pEXTRATree).toString();
    }

    // Takes the bytes of a C string without its terminating zero, so the file holds exactly the
    // text.
    juce::MemoryBlock textBytes (const char* text)
    {
        return juce::MemoryBlock (text, std::strlen (text));
    }
}

// The entry is the path relative to root, with as many code points cut off the end as the
// extension has, whether or not the file carries it. So "short", with five code points, becomes
// empty. The count is in code points, not bytes, so the multi-byte name loses only its extension.
TEST (CurrentPreset, NameEntryIsThePathFromThePresetFolderLessTheExtensionLength)
{
    // The test never creates this folder, so the mapping is checked on paths alone.
    const juce::File root ("/tmp/presets-root/Presets");

    struct Case
    {
        juce::File file;
        juce::String entry;
    };

    // A path that leaves the root keeps its "../" step, and the reverse mapping resolves it back
    // outside the root.
    const Case cases[] = {
        { root.getChildFile ("Drums/Tight" + extension()), "Drums/Tight" },
        { root.getChildFile ("Default" + extension()), "Default" },
        { root.getChildFile ("../Elsewhere/x" + extension()), "../Elsewhere/x" },
        { root.getChildFile ("Drums/NoExtensionHere"), "Drums/NoExt" }, // 10 code points off all the same
        { root.getChildFile (juce::CharPointer_UTF8 ("K\xc3\xb6rper \xe2\x98\x85\xe6\x97\xa5"
                                                     ".R46Preset")),
          juce::CharPointer_UTF8 ("K\xc3\xb6rper \xe2\x98\x85\xe6\x97\xa5") },
        { root.getChildFile ("short"), "" },
        // A backslash is part of the name, never a step.
        { root.getChildFile ("Set/back\\slash" + extension()), "Set/back\\slash" },
    };

    // Only files that really carry the extension are mapped back, since the other two cases lost
    // characters of their own name and cannot round-trip.
    for (const auto& c : cases)
    {
        EXPECT_EQ (CurrentPreset::nameEntryFor (root, c.file), c.entry) << c.file.getFullPathName();

        if (c.file.hasFileExtension (extension()))
        {
            EXPECT_EQ (CurrentPreset::fileForNameEntry (root, c.entry), c.file) << c.entry;
        }
    }
}

// Any text whose leading integer is nonzero counts as marked: "2x" reads as 2 and "-3" as -3,
// while "abc" and "" read as 0.
TEST (CurrentPreset, StoredModifiedMarkReadsTheEntrysLeadingInteger)
{
    freshPresetsFolder();
    PluginProcessor processor;

    const std::pair<const char*, bool> cases[] = {
        { "1", true },
        { "2x", true },
        { "-3", true },
        { "abc", false },
        { "0", false },
        { "", false },
    };

    for (const auto& [text, marked] : cases)
    {
        PluginProcessorSeam::setEXTRAState (processor, text, Globals::pRedDotState, Globals::pEXTRATree);
        EXPECT_EQ (ExtraStateSeam::storedModifiedMark (processor.extraState), marked) << text;
    }

    // Restoring a state with no entries removes the mark entry, which then reads as "Invalid
    // Tree!!" and so as unmarked.
    auto blob = blobOf (stateText (""));
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    ASSERT_EQ (entryText (processor, Globals::pRedDotState), "Invalid Tree!!");
    EXPECT_FALSE (ExtraStateSeam::storedModifiedMark (processor.extraState));
}

// Loading takes the file's parameters and entries, down to its version entry "0" replacing the
// processor's "1.1.5".
TEST (CurrentPreset, LoadingAReadablePresetMakesItTheState)
{
    const auto folder = freshPresetsFolder();
    const auto file = folder.getChildFile ("Drums/Tight" + extension());
    writePreset (file, stateText (paramXml (pThresholdSldr, "-23.5") + entryXml (Globals::pVersion, "0")
                                  + entryXml (Globals::pPresetName, "Drums/Tight")));

    PluginProcessor processor;
    // Set beforehand so the load is seen to overwrite it rather than keep it.
    PluginProcessorSeam::setEXTRAState (processor, "1.1.5", Globals::pVersion, Globals::pEXTRATree);

    ASSERT_TRUE (CurrentPreset::loadIntoProcessor (processor, file));

    EXPECT_FLOAT_EQ (parameterValue (processor, pThresholdSldr), -23.5f);
    EXPECT_EQ (entryText (processor, Globals::pVersion), "0");
    EXPECT_EQ (entryText (processor, Globals::pPresetName), "Drums/Tight");
}

// Each unreadable file (missing, empty, not a state blob, plain XML text, oversized, or a state
// under another root tag) must make loading return false and leave the serialized state as it was.
TEST (CurrentPreset, APresetThatCannotBeLoadedChangesNothing)
{
    const auto folder = freshPresetsFolder();
    const auto valid = blobOf (stateText (paramXml (pThresholdSldr, "-23.5")));

    // A valid state sits at the front of a zero-filled 17 MiB block, so only its size can make it
    // unreadable.
    juce::MemoryBlock oversized (17 * 1024 * 1024, true);
    oversized.copyFrom (valid.getData(), 0, valid.getSize());

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        // False only for the missing case, which is never created on disk.
        bool write = true;
    };

    const Case cases[] = {
        { "missing", {}, false },
        { "empty", {} },
        { "garbage", textBytes ("\x01\x02\xff\xfe garbage") },
        { "text", textBytes ("<R46><PARAM id=\"x\" value=\"1\"/></R46>") },
        { "17 MiB", oversized },
        { "other root", blobOf (stateText (paramXml (pThresholdSldr, "-23.5"), "R47")) },
    };

    PluginProcessor processor;
    PluginProcessorSeam::setEXTRAState (processor, "1.1.5", Globals::pVersion, Globals::pEXTRATree);
    PluginProcessorSeam::setEXTRAState (processor, "Keep/Me", Globals::pPresetName, Globals::pEXTRATree);
    // The snapshot holds non-default version and preset-name entries, so any partial load would
    // show up as a difference.
    const auto before = stateOf (processor);

    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile (juce::String (c.name) + extension());

        if (c.write)
        {
            ASSERT_TRUE (file.create());
            // An empty case is created but never written to.
            ASSERT_TRUE (c.bytes.isEmpty() || file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        }

        EXPECT_FALSE (CurrentPreset::loadIntoProcessor (processor, file)) << c.name;
        EXPECT_EQ (stateOf (processor), before) << c.name;
    }

    // A folder is no preset file either.
    EXPECT_FALSE (CurrentPreset::loadIntoProcessor (processor, folder)) << "a folder";
    EXPECT_EQ (stateOf (processor), before);
}

// Clearing the mark drops a pending mark and stops the watch. A later edit and timer tick then
// leave redDot false until startModifiedWatch is called again.
TEST (CurrentPreset, ClearingTheMarkStopsTheWatchUntilItIsStartedAgain)
{
    freshPresetsFolder();
    PluginProcessor processor;

    processor.extraState.startModifiedWatch();
    setParameterValue (processor, pThresholdSldr, -20.0f);
    // The edit only makes the mark pending; a timer tick is what turns it into redDot.
    ASSERT_TRUE (processor.extraState.redDotPending.load());

    processor.extraState.clearModifiedMark();
    EXPECT_FALSE (processor.extraState.redDotPending.load());
    EXPECT_FALSE (ExtraStateSeam::isWatchRunning (processor.extraState));
    // Clearing also writes "0" into the stored mark entry.
    EXPECT_EQ (entryText (processor, Globals::pRedDotState), "0");

    setParameterValue (processor, pThresholdSldr, -21.0f);
    // Runs timer 0's callback directly instead of waiting for the timer.
    PluginProcessorSeam::timerCallback (processor, 0);
    EXPECT_FALSE (processor.extraState.redDot.load());

    processor.extraState.startModifiedWatch();
    setParameterValue (processor, pThresholdSldr, -22.0f);
    PluginProcessorSeam::timerCallback (processor, 0);
    EXPECT_TRUE (processor.extraState.redDot.load());
    EXPECT_EQ (entryText (processor, Globals::pRedDotState), "1");

    // Stops timer 0 before the processor goes away.
    PluginProcessorSeam::stopTimer (processor, 0);
}
