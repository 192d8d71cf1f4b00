// Instance creation over preset names that are no valid UTF-8, anywhere under
// the preset folder, and the start-up upkeep's limits.

#include "support/BrowserTestSupport.h"
#include "support/NameBytes.h"
#include "support/StateTestSupport.h"

#include "platform/DiskNames.h"
#include "platform/FileOperations.h"
#include "presets/PresetFormat.h"
#include "presets/StateEnvelope.h"
#include "processor/PluginProcessorSeam.h"

#include <set>
#include <sys/stat.h>

using namespace namebytes;

namespace
{
    // A valid state whose preset index and name entries are stale ("9999", "stale"), so the
    // start-up upkeep has something to rewrite.
    juce::MemoryBlock stalePreset()
    {
        return statetest::blobOf (statetest::stateText (statetest::entryXml (Globals::pPresetIndex, "9999")
                                                        + statetest::entryXml (Globals::pPresetName, "stale")));
    }

    // The state blob's envelope around text as it stands (the framework's
    // writer would spell every é as a character reference).
    juce::MemoryBlock rawBlob (const juce::String& text)
    {
        juce::MemoryOutputStream out;
        out.writeInt ((int) 0x21324356);
        // The second header int is the UTF-8 byte count plus one, for the terminating zero written
        // last.
        out.writeInt ((int) text.getNumBytesAsUTF8() + 1);
        out << text;
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    const std::string presetExtension = Globals::PresetExtention.toStdString();
}

// Names that are not valid UTF-8 are placed at the top level, in Sub, and in a Sub folder whose
// own name is invalid. Instances must start, list each top-level preset once under its exact
// bytes, read it, and set its name entry to those bytes.
TEST (HostileNameStart, InstancesStartOverNamesThatAreNoTextAndListLoadAndNameThemByTheirBytes)
{
    const auto presets = statetest::freshPresetsFolder();
    const std::vector<std::string> names {
        repeated ("\xc1\xbf", 60),
        "\xc0\x80",
        "\x80",
        "\xed\xa0\x80",
        "a\x01z",
        "caf\xe9",
        repeated ("\xc3\xa9", 119) + "\xe9",
    };

    for (const auto& name : names)
    {
        makeFileWithBytes (presets, name + presetExtension, stalePreset());
        makeFileWithBytes (presets.getChildFile ("Sub"), name + presetExtension, stalePreset());
        makeFileWithBytes (presets.getChildFile ("Sub").getChildFile ("Deep\xc1\xbf"), name + presetExtension, stalePreset());
    }

    {
        PluginProcessor processor;
        // Timer 0 is stopped and the upkeep finished by hand, so its results are in place before
        // the checks.
        PluginProcessorSeam::stopTimer (processor, 0);
        statetest::finishPresetUpkeep (processor);

        // Every top-level preset is listed under its exact bytes, and reads.
        std::set<std::string> listed;

        for (const auto& file : PluginProcessorSeam::presetFiles (processor))
        {
            listed.insert (platform::bytesOf (file.getFileName()));
            juce::MemoryBlock content;
            EXPECT_TRUE (StateBlob::readFile (file, content)) << platform::bytesOf (file.getFileName());
        }

        // Each of the seven names must appear exactly once among the listed files.
        for (const auto& name : names)
            EXPECT_EQ (listed.count (name + presetExtension), 1u) << name;

        // The upkeep named each after its file, by the name's exact bytes.
        const auto bytes = contentAt (pathOf (presets, "caf\xe9" + presetExtension));
        // The rewritten file must still parse as a state envelope with a single preset-name entry.
        const auto rewritten = StateEnvelope::parse (bytes.getData(), bytes.getSize());
        ASSERT_NE (rewritten, nullptr);
        const auto entry = statetest::entryValues (*rewritten, Globals::pPresetName);
        ASSERT_EQ (entry.size(), 1);
        EXPECT_EQ (platform::bytesOf (entry[0]), "caf\xe9");
    }

    // A second instance starts the same way.
    {
        PluginProcessor again;
        PluginProcessorSeam::stopTimer (again, 0);
        statetest::finishPresetUpkeep (again);
        // The second instance lists one more top-level file than the names written.
        EXPECT_EQ (PluginProcessorSeam::presetFiles (again).size(), (int) names.size() + 1);
    }

    // Deletes the folder, hostile names and all.
    EXPECT_TRUE (platform::deletePermanently (presets));
}

TEST (HostileNameStart, TheUpkeepLeavesReadOnlyPresetsAndPresetsItWouldGrowPastTheReadersLimitsAlone)
{
    const auto presets = statetest::freshPresetsFolder();

    // Attributes of é the framework's writer spells as character references:
    // three times the bytes, past the reader's size limit once rewritten.
    juce::String notes;
    const auto accents = juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 30000);

    // 120 notes of 30000 accents each, at two bytes per accent, come to 7.2 million bytes of raw
    // UTF-8, which the size check below confirms.
    for (int i = 0; i < 120; ++i)
        notes << "<NOTE id=\"n" << i << "\" value=\"" << accents << "\"/>";

    // Written through rawBlob so the accents stay as raw bytes.
    makeFileWithBytes (presets, "Grown" + presetExtension,
                       rawBlob (statetest::stateText (statetest::entryXml (Globals::pPresetIndex, "9999")
                                                      + statetest::entryXml (Globals::pPresetName, "stale") + notes)));
    makeFileWithBytes (presets, "Locked" + presetExtension, stalePreset());
    // Made read-only for everyone, so the upkeep cannot rewrite it.
    ASSERT_EQ (::chmod (pathOf (presets, "Locked" + presetExtension).c_str(), 0444), 0);
    makeFileWithBytes (presets, "Plain" + presetExtension, stalePreset());

    const auto grownBefore = contentAt (pathOf (presets, "Grown" + presetExtension));
    const auto lockedBefore = contentAt (pathOf (presets, "Locked" + presetExtension));
    ASSERT_GT (grownBefore.getSize(), 7000000u);

    PluginProcessor processor;
    PluginProcessorSeam::stopTimer (processor, 0);
    statetest::finishPresetUpkeep (processor);

    // Neither the file that would grow past the limit once rewritten nor the read-only one is
    // touched, while the plain stale preset is rewritten.
    EXPECT_EQ (contentAt (pathOf (presets, "Grown" + presetExtension)), grownBefore);
    EXPECT_EQ (contentAt (pathOf (presets, "Locked" + presetExtension)), lockedBefore);
    EXPECT_NE (contentAt (pathOf (presets, "Plain" + presetExtension)), stalePreset());
}
