/*
 * Tests preset listing, the folder upkeep a PluginProcessor performs when it starts, and the
 * writers that push an option into presets. The upkeep creates Default, orders the list, trashes
 * dotted preset names and rewrites index and name entries. The writers push a global option into
 * every preset that already holds entries, or a value into the Default preset only. Each test
 * starts from freshPresetsFolder, writes files with the helpers here, builds a processor and often
 * calls finishPresetUpkeep before touching or reading the folder. Files that must not change are
 * compared byte for byte, which proves they were not rewritten at all.
 */
#include "support/StateTestSupport.h"

#include "platform/Trash.h"
#include "presets/PresetFolderMaintenance.h"
#include "presets/PresetFormat.h"
#include "presets/PresetManager.h"
#include "processor/PluginProcessorSeam.h"
#include "presets/PresetFileWriter.h"
#include "support/BrowserTestSupport.h"

using namespace statetest;

namespace
{
    using browsertest::fileNamesOf;

    using FileList = PresetFolderMaintenance::FileList;

    // Every test preset carries the threshold parameter (-10 unless given) and then extraEntries,
    // so each file has at least one child element.
    juce::String presetText (const juce::String& extraEntries, float threshold = -10.0f)
    {
        return stateText (paramXml (pThresholdSldr, juce::String (threshold)) + extraEntries);
    }

    juce::File preset (const juce::File& folder, const juce::String& name)
    {
        return folder.getChildFile (name + Globals::PresetExtention);
    }

    // The parent folder is created first so that nested paths such as sub/deep work. A failing
    // ASSERT here ends only this helper, not the calling test.
    void writeBytes (const juce::File& file, const char* bytes)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (bytes));
    }
}

TEST (PresetListing, ListsPresetFilesDirectlyInTheFolderAndTrashesDottedOnes)
{
    const auto folder = freshPresetsFolder();
    writeBytes (preset (folder, "a"), "x");
    writeBytes (preset (folder, "._a"), "dotted");
    writeBytes (folder.getChildFile (".R46Preset"), "x");
    writeBytes (preset (folder.getChildFile ("sub"), "deep"), "x");
    writeBytes (folder.getChildFile ("notes.txt"), "x");
    writeBytes (folder.getChildFile (".hidden.txt"), "x");
    writeBytes (folder.getChildFile ("a.R46Preset.bak"), "x");
    // A folder with the preset extension is not a file, so it must not be listed either.
    folder.getChildFile ("folder" + Globals::PresetExtention).createDirectory();

    // An empty array is passed, so the result holds only what this folder yields.
    const auto listed = PresetManager::fillTheFileArray (folder, {});

    // Listing does not descend into sub, and it ignores names that only contain the extension,
    // such as a.R46Preset.bak.
    EXPECT_EQ (fileNamesOf (listed), juce::StringArray ("a.R46Preset"));
    EXPECT_FALSE (preset (folder, "._a").exists());
    EXPECT_FALSE (folder.getChildFile (".R46Preset").exists());

    // A dotted name may be a real preset: it waits in the Trash, whole.
    EXPECT_EQ (platform::trashFolder().getChildFile ("files/._a.R46Preset").loadFileAsString(), "dotted");
    // The trash keeps a matching info record beside the moved file, so the file can be found and
    // restored from the Trash.
    EXPECT_TRUE (platform::trashFolder().getChildFile ("info/._a.R46Preset.trashinfo").existsAsFile());
    EXPECT_TRUE (platform::trashFolder().getChildFile ("files/.R46Preset").existsAsFile());
    // Only dotted names with the preset extension are moved to the Trash. The nested preset, the
    // dotted .txt and the .bak file all stay where they are.
    EXPECT_TRUE (preset (folder.getChildFile ("sub"), "deep").exists());
    EXPECT_TRUE (folder.getChildFile (".hidden.txt").exists());
    EXPECT_TRUE (folder.getChildFile ("a.R46Preset.bak").exists());
}

// With the folder absent, the given array comes back unchanged and the folder is not created.
TEST (PresetListing, MissingFolderGivesTheArrayBack)
{
    const auto folder = freshPresetsFolder();
    const FileList given { folder.getChildFile ("kept") };

    EXPECT_EQ (PresetManager::fillTheFileArray (folder, given), given);
    EXPECT_FALSE (folder.exists());
}

TEST (PresetMaintenance, FirstStartCreatesTheDefaultPresetAndFillsBothSlots)
{
    const auto folder = freshPresetsFolder();

    PluginProcessor processor;

    const auto defaultFile = preset (folder, "Default");
    // The first processor writes Default into an empty folder.
    ASSERT_TRUE (defaultFile.existsAsFile());
    EXPECT_EQ (fileNamesOf (PluginProcessorSeam::presetFiles (processor)), juce::StringArray ("Default.R46Preset"));

    auto xml = presetXml (defaultFile);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (entryValues (*xml, Globals::pPresetName), juce::StringArray ("Default"));
    // The window width is stored as text with one decimal place.
    EXPECT_EQ (entryValues (*xml, Globals::pWindowWidth), juce::StringArray ("962.0"));

    EXPECT_EQ (PluginProcessorSeam::getEXTRAState (processor, Globals::pPresetName, "EXTRA").toString(), "Default");
    EXPECT_EQ ((double) PluginProcessorSeam::getEXTRAState (processor, Globals::pWindowWidth, "EXTRA"), 962.0);

    // After the first start, the live state, both A/B slots and the bytes of Default are all
    // identical, and slot A is active.
    const auto live = stateOf (processor);
    EXPECT_EQ (processor.extraState.abStateA, live);
    EXPECT_EQ (processor.extraState.abStateB, live);
    EXPECT_EQ (processor.extraState.abActiveSlot, 0);
    EXPECT_EQ (fileBytes (defaultFile), live);

    // A second start changes nothing on disk.
    PluginProcessor again;
    // The second processor finds Default already present. Its upkeep must leave the file's bytes
    // exactly as the first start wrote them.
    finishPresetUpkeep (again);
    EXPECT_EQ (fileBytes (defaultFile), live);
}

TEST (PresetMaintenance, OrdersTheListAndRewritesIndexAndNameEntries)
{
    const auto folder = freshPresetsFolder();
    // b has a stale index of 7 and a stale name. c has no entries. A is already index 0.
    writePreset (preset (folder, "b"), presetText (entryXml (Globals::pPresetIndex, "7") + entryXml (Globals::pPresetName, "old")));
    writePreset (preset (folder, "c"), presetText ({}));
    writePreset (preset (folder, "A"), presetText (entryXml (Globals::pPresetIndex, "0")));
    // Default carries its index under an upper-case id in a lower-case "extra" tag, and a
    // threshold of -33 so its load can be recognised later.
    writePreset (preset (folder, "Default"), presetText (entryXml (Globals::pPresetIndex.toUpperCase(), "3", "extra"), -33.0f));
    // a2 is already correct at position 2, so its bytes are captured below to prove it is left
    // untouched.
    writePreset (preset (folder, "a2"), presetText (entryXml (Globals::pPresetIndex, "2.0") + entryXml (Globals::pPresetName, "a2")));
    // The dotted file is trashed during upkeep rather than listed.
    writeBytes (preset (folder, ".unsaved"), "x");

    const auto untouchedBefore = fileBytes (preset (folder, "a2"));

    PluginProcessor processor;
    finishPresetUpkeep (processor);

    EXPECT_FALSE (preset (folder, ".unsaved").exists());
    // Default comes first, then the rest ignoring case: A, a2, b, c.
    EXPECT_EQ (fileNamesOf (PluginProcessorSeam::presetFiles (processor)),
               juce::StringArray ({ "Default.R46Preset", "A.R46Preset", "a2.R46Preset", "b.R46Preset", "c.R46Preset" }));

    struct Expected
    {
        const char* name;
        juce::StringArray index;
    };
    // Index entries are rewritten only where one already exists, matched by id ignoring case,
    // which is why c gets none. A name entry equal to the file name is expected in every file, c
    // included.
    const Expected expected[] {
        { "Default", { "0.0" } },
        { "A", { "1.0" } },
        { "a2", { "2.0" } },
        { "b", { "3.0" } },
        { "c", {} },
    };

    for (const auto& [name, index] : expected)
    {
        auto xml = presetXml (preset (folder, name));
        ASSERT_NE (xml, nullptr) << name;

        juce::StringArray indexValues, nameValues;

        for (auto* child : xml->getChildIterator())
        {
            // The tag is compared ignoring case, so Default's lower-case "extra" entry is counted.
            if (! child->getTagName().equalsIgnoreCase ("EXTRA"))
                continue;

            // The index id is matched ignoring case, but the name id must match exactly.
            if (child->getStringAttribute ("id").equalsIgnoreCase (Globals::pPresetIndex))
                indexValues.add (child->getStringAttribute ("value"));

            if (child->getStringAttribute ("id") == Globals::pPresetName)
                nameValues.add (child->getStringAttribute ("value"));
        }

        EXPECT_EQ (indexValues, index) << name;
        EXPECT_EQ (nameValues, juce::StringArray (name)) << name;
    }

    // A file already in order keeps its bytes.
    EXPECT_EQ (fileBytes (preset (folder, "a2")), untouchedBefore);

    // The start-up preset is position 0.
    EXPECT_FLOAT_EQ (parameterValue (processor, pThresholdSldr), -33.0f);
    // Slot A holds the state just loaded from Default, which is position 0.
    EXPECT_EQ (processor.extraState.abStateA, stateOf (processor));
}

TEST (PresetMaintenance, OrderPutsDefaultFirstAndExchangesEqualNamesAtEveryComparison)
{
    // The folder is only used to build paths; ordering looks at file names and never touches the
    // disk.
    const juce::File folder ("/presets");
    // Each case is an input order and the expected order. Any letter case of Default moves to the
    // front. Otherwise names are ordered ignoring case, and names equal but for case are exchanged
    // at each comparison. Example: x, X, Default, a gives Default, a, X, x. A second Default is
    // not moved: Default, b, Default stays as it is.
    const std::vector<std::pair<juce::StringArray, juce::StringArray>> cases {
        { { "b" }, { "b" } },
        { { "b", "default" }, { "default", "b" } },
        { { "b", "a", "Default" }, { "Default", "a", "b" } },
        { { "c", "Default", "B", "a" }, { "Default", "a", "B", "c" } },
        { { "x", "X", "Default", "a" }, { "Default", "a", "X", "x" } },
        { { "Default", "x", "y", "X" }, { "Default", "X", "x", "y" } },
        { { "Default", "p", "P", "q", "Q" }, { "Default", "P", "p", "Q", "q" } },
        { { "Default", "b", "Default" }, { "Default", "b", "Default" } },
    };

    for (const auto& [input, expected] : cases)
    {
        FileList files;

        for (const auto& name : input)
            files.add (preset (folder, name));

        // Sorts the list in place.
        PresetFolderMaintenance::orderPresetFiles (files);

        juce::StringArray names;

        for (const auto& file : files)
            names.add (file.getFileNameWithoutExtension());

        EXPECT_EQ (names, expected) << input.joinIntoString (",");
    }
}

TEST (PresetMaintenance, UnreadableAndForeignFilesStayByteIdentical)
{
    const auto folder = freshPresetsFolder();
    writeBytes (preset (folder, "garbage"), "\x01\x02zz");
    // A state written with a different second argument to stateText, which the upkeep treats as
    // foreign.
    writePreset (preset (folder, "foreign"), stateText (entryXml (Globals::pThemeOpt, "1"), "Other"));
    writePreset (preset (folder, "plain"), presetText ({}));

    // Over the size limit, though it would otherwise parse and be rewritten.
    const auto large = preset (folder, "large");
    // The pad attribute alone is StateEnvelope::maxBytes characters long, so the file is over the
    // limit even though it holds a theme entry.
    writePreset (large, "<R46><EXTRA id=\"" + Globals::pThemeOpt + "\" value=\"1\" pad=\""
                            + juce::String::repeatedString ("p", (int) StateEnvelope::maxBytes) + "\"/></R46>");

    // plain is left out because it is expected to change.
    const juce::StringArray untouched { "garbage", "foreign", "large" };
    std::map<juce::String, juce::MemoryBlock> before;

    for (const auto& name : untouched)
        before[name] = fileBytes (preset (folder, name));

    // Compares every untouched file with its starting bytes after each stage, naming the stage in
    // the failure message.
    auto expectUntouched = [&] (const char* when) {
        for (const auto& name : untouched)
            EXPECT_EQ (fileBytes (preset (folder, name)), before[name]) << name << " after " << when;
    };

    PluginProcessor processor;
    expectUntouched ("start-up");

    // Sets the theme to 2; this walks every preset file in the folder.
    PluginProcessorSeam::setGlobalOption (processor, 2, Globals::pThemeOpt, "EXTRA", 0);
    expectUntouched ("setGlobalOption");

    // A plain preset holds entries after start-up, so the option reaches it.
    EXPECT_EQ (entryValues (*presetXml (preset (folder, "plain")), Globals::pThemeOpt), juce::StringArray ("2"));
}

// This test checks that failures stay silent: no exception escapes and the processor keeps
// working.
TEST (PresetMaintenance, AnUnwritableFolderRaisesNothing)
{
    const auto folder = freshPresetsFolder();

    // A file where the folder should be: nothing can be created below it.
    writeBytes (folder, "not a folder");

    PluginProcessor processor;
    PluginProcessorSeam::setGlobalOption (processor, 2, Globals::pThemeOpt, "EXTRA", 0);
    processor.setDefaultPresetParam (2, Globals::pEasyBtn, "EXTRA");

    // The blocking file is still a file and was not replaced by a folder.
    EXPECT_TRUE (folder.existsAsFile());
    // With no Default to load, both A/B slots stay empty, yet the live preset name still reads
    // Default.
    EXPECT_TRUE (processor.extraState.abStateA.isEmpty());
    EXPECT_TRUE (processor.extraState.abStateB.isEmpty());
    EXPECT_EQ (PluginProcessorSeam::getEXTRAState (processor, Globals::pPresetName, "EXTRA").toString(), "Default");
}

TEST (PresetMaintenance, ReadOnlyPresetsRaiseNothing)
{
    const auto folder = freshPresetsFolder();
    writePreset (preset (folder, "Default"), presetText (entryXml (Globals::pPresetName, "Default")));
    writePreset (preset (folder, "locked"), presetText (entryXml (Globals::pPresetName, "stale")));
    preset (folder, "locked").setReadOnly (true);
    // The folder is made read-only as well, so nothing can be created, renamed or replaced inside
    // it.
    folder.setReadOnly (true);

    {
        PluginProcessor processor;
        PluginProcessorSeam::setGlobalOption (processor, 2, Globals::pThemeOpt, "EXTRA", 0);
        processor.setDefaultPresetParam (2, Globals::pEasyBtn, "EXTRA");
        // Default is readable, so slot A is still filled at start-up even though nothing can be
        // written.
        EXPECT_FALSE (processor.extraState.abStateA.isEmpty());
    }

    // Write permission is given back to the folder and then to the file, once the processor has
    // been destroyed.
    folder.setReadOnly (false);
    preset (folder, "locked").setReadOnly (false);
}

TEST (OptionWriters, GlobalOptionReachesOnlyPresetsThatHoldEntries)
{
    const auto folder = freshPresetsFolder();
    PluginProcessor processor;
    finishPresetUpkeep (processor); // the test writes presets of its own next

    const auto id = Globals::pThemeOpt;
    writePreset (preset (folder, "bare"), presetText ({}));
    writePreset (preset (folder, "others"), presetText (entryXml (Globals::pVersion, "1.1.5")));
    // holds has the id three times: under EXTRA, under lower-case extra, and as a PARAM.
    writePreset (preset (folder, "holds"), presetText (entryXml (id, "1") + entryXml (id, "1", "extra")
                                                       + paramXml (id, "1")));
    // othercase and valuefirst hold the id in a form the writer does not match: an upper-case id,
    // or an entry whose first attribute is value rather than id.
    writePreset (preset (folder, "othercase"), presetText (entryXml (id.toUpperCase(), "1")));
    writePreset (preset (folder, "valuefirst"), presetText ("<EXTRA value=\"1\" id=\"" + id + "\"/>"));
    const auto bareBefore = fileBytes (preset (folder, "bare"));

    PluginProcessorSeam::setGlobalOption (processor, 2, id, "EXTRA", 0);

    // bare holds only a parameter and no entries, so it is skipped and keeps its bytes.
    EXPECT_EQ (fileBytes (preset (folder, "bare")), bareBefore);

    struct Case
    {
        const char* name;
        juce::StringArray tagsAndValues;
    };
    // Entries with the id in either tag case take the new value, while the PARAM keeps 1. A preset
    // that only had other entries, or only unmatched forms of the id, gains one new EXTRA=2.
    const Case cases[] {
        { "others", { "EXTRA=2" } },
        { "holds", { "EXTRA=2", "extra=2", "PARAM=1" } },
        { "othercase", { "EXTRA=2" } },
        { "valuefirst", { "EXTRA=2" } },
    };

    for (const auto& [name, tagsAndValues] : cases)
    {
        auto xml = presetXml (preset (folder, name));
        ASSERT_NE (xml, nullptr) << name;
        juce::StringArray found;

        // Only children whose first attribute equals the id are collected. That leaves out the
        // upper-case-id entry and the value-first entry, which are checked separately below.
        for (auto* child : xml->getChildIterator())
            if (child->getNumAttributes() > 0 && child->getAttributeValue (0) == id)
                found.add (child->getTagName() + "=" + child->getStringAttribute ("value"));

        EXPECT_EQ (found, tagsAndValues) << name;
    }

    // The entry of the other letter case and the one led by its value stay as they were.
    EXPECT_EQ (entryValues (*presetXml (preset (folder, "othercase")), id.toUpperCase()), juce::StringArray ("1"));
    // Child 0 is the threshold parameter, so child 1 is the original value-first entry, which
    // keeps its value of 1.
    EXPECT_EQ (presetXml (preset (folder, "valuefirst"))->getChildElement (1)->getStringAttribute ("value"), "1");
}

TEST (OptionWriters, DefaultPresetParamWritesOnlyTheDefaultPreset)
{
    const auto folder = freshPresetsFolder();
    PluginProcessor processor;
    finishPresetUpkeep (processor); // the test writes presets of its own next

    writePreset (preset (folder, "Default"), presetText ({}));
    writePreset (preset (folder, "other"), presetText (entryXml (Globals::pEasyBtn, "1")));
    const auto otherBefore = fileBytes (preset (folder, "other"));

    // The write is queued, so finishPresetUpkeep is needed before the file is read back.
    processor.setDefaultPresetParam (2, Globals::pEasyBtn, "EXTRA");
    finishPresetUpkeep (processor);

    auto xml = presetXml (preset (folder, "Default"));
    ASSERT_NE (xml, nullptr);
    const auto numChildren = xml->getNumChildElements();
    ASSERT_GE (numChildren, 3);

    // The new entry is appended last, after an EXTRA element with no attributes, and it has id as
    // its first attribute.
    const auto* empty = xml->getChildElement (numChildren - 2);
    const auto* added = xml->getChildElement (numChildren - 1);
    EXPECT_TRUE (empty->hasTagName ("EXTRA"));
    EXPECT_EQ (empty->getNumAttributes(), 0);
    EXPECT_EQ (added->getTagName(), "EXTRA");
    EXPECT_EQ (added->getAttributeName (0), "id");
    EXPECT_EQ (added->getAttributeValue (0), Globals::pEasyBtn);
    EXPECT_EQ (added->getStringAttribute ("value"), "2");

    // A second write to the same id changes the value in place. The child count stays the same and
    // the value is stored as "962.0".
    processor.setDefaultPresetParam (962.0, Globals::pEasyBtn, "EXTRA");
    finishPresetUpkeep (processor);
    xml = presetXml (preset (folder, "Default"));
    EXPECT_EQ (xml->getNumChildElements(), numChildren);
    EXPECT_EQ (entryValues (*xml, Globals::pEasyBtn), juce::StringArray ("962.0"));

    EXPECT_EQ (fileBytes (preset (folder, "other")), otherBefore);
}

// This test checks that nothing is written when Default cannot be read.
TEST (OptionWriters, DefaultPresetParamWithoutAReadableDefaultWritesNothing)
{
    const auto folder = freshPresetsFolder();
    PluginProcessor processor;
    finishPresetUpkeep (processor); // the test writes presets of its own next

    writeBytes (preset (folder, "Default"), "garbage");
    writePreset (preset (folder, "other"), presetText (entryXml (Globals::pEasyBtn, "1")));
    const auto otherBefore = fileBytes (preset (folder, "other"));

    processor.setDefaultPresetParam (2, Globals::pEasyBtn, "EXTRA");
    finishPresetUpkeep (processor);
    // An unreadable Default is left byte for byte as it was and is not replaced.
    EXPECT_EQ (preset (folder, "Default").loadFileAsString(), "garbage");

    preset (folder, "Default").deleteFile();
    processor.setDefaultPresetParam (2, Globals::pEasyBtn, "EXTRA");
    finishPresetUpkeep (processor);
    // A missing Default is not recreated by this writer.
    EXPECT_FALSE (preset (folder, "Default").exists());
    EXPECT_EQ (fileBytes (preset (folder, "other")), otherBefore);
}

TEST (OptionWriters, DefaultPresetParamLeavesTheCallerAtOnceAndIsWrittenWhateverComesFirst)
{
    // The file writer busy with something long: a write of the Default preset
    // waits behind it, and is written by whatever comes first, the writer or
    // the editor closing or the plug-in going.
    for (const bool byClosing : { true, false })
    {
        SCOPED_TRACE (byClosing ? "written as the editor closes" : "written as the plug-in goes");
        const auto folder = freshPresetsFolder();
        auto processor = std::make_unique<PluginProcessor>();
        finishPresetUpkeep (*processor);
        writePreset (preset (folder, "Default"), presetText (entryXml (Globals::pEasyBtn, "1")));
        // Both letter cases of the name are treated as the Default preset and both receive the
        // edits.
        writePreset (preset (folder, "DEFAULT"), presetText (entryXml (Globals::pWindowWidth, "962")));
        const auto before = fileBytes (preset (folder, "Default"));

        juce::WaitableEvent release;
        // Occupies the writer with a job that polls every 5 until either release is signalled or
        // the writer asks it to stop, so queued Default edits cannot run yet.
        processor->presetFileWriter.perform ([&release] (const std::function<bool()>& shouldStop) {
            while (! release.wait (5) && ! shouldStop())
            {
            }
        });

        // Three edits queue up, and for the same id the later choice wins: pEasyBtn ends at 1,
        // pWindowWidth at 1443.
        processor->setDefaultPresetParam (2, Globals::pEasyBtn, Globals::pEXTRATree);
        processor->setDefaultPresetParam (1443, Globals::pWindowWidth, Globals::pEXTRATree);
        processor->setDefaultPresetParam (1, Globals::pEasyBtn, Globals::pEXTRATree);
        EXPECT_EQ (fileBytes (preset (folder, "Default")), before) << "nothing written on the caller's thread";

        // The editor closing writes the waiting edits directly. Destroying the processor must
        // flush them too, even though the writer is still busy.
        if (byClosing)
            processor->presetFileWriter.defaultPresetEdits.writeWaiting();
        else
            processor.reset();

        for (const auto* name : { "Default", "DEFAULT" })
        {
            const auto xml = presetXml (preset (folder, name));
            ASSERT_NE (xml, nullptr) << name;
            EXPECT_EQ (entryValues (*xml, Globals::pEasyBtn), juce::StringArray ("1")) << name << ": the last choice";
            EXPECT_EQ (entryValues (*xml, Globals::pWindowWidth), juce::StringArray ("1443")) << name;
        }

        release.signal();

        // Only in the closing branch does the processor still exist, so only there does the writer
        // later get its own turn.
        if (processor != nullptr)
        {
            finishPresetUpkeep (*processor);
            // Once the blocking job ends, the writer's queued turn must not bring back an older
            // value over the one already written.
            EXPECT_EQ (entryValues (*presetXml (preset (folder, "Default")), Globals::pEasyBtn), juce::StringArray ("1")) << "the writer's turn writes nothing older";
        }
    }
}
