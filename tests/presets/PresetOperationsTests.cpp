/*
 * Tests the preset browser's file operations: making legal names from typed text, finding free
 * names, saving, overwriting, renaming, cut/paste and drag-and-drop, and deletion. PresetTree
 * gives each test a presets root holding Default, a and Sub/b, plus a folder outside the root
 * holding c. This makes it possible to check that items outside the root and the Default preset
 * are refused. Within the scope of a testenv::FileFaults object, the tests expect the named
 * FileStep to fail. They then repeat the same call after the scope to show it succeeds and that
 * the failed attempt left nothing behind.
 */
#include "support/BrowserTestSupport.h"
#include "support/FileFaults.h"
#include "support/NameBytes.h"
#include "support/StateTestSupport.h"

#include "platform/DiskNames.h"
#include "platform/FileOperations.h"
#include "presets/PresetFormat.h"
#include "presets/PresetMoving.h"
#include "presets/PresetNames.h"
#include "presets/PresetOperations.h"
#include "presets/PresetRemoval.h"
#include "presets/PresetRenaming.h"
#include "presets/PresetSaving.h"

using platform::FileStep;

namespace
{
    using browsertest::bytes;

    // A preset folder with Default, a.R46Preset and the folder Sub holding
    // b.R46Preset, and a folder outside it holding c.R46Preset.
    struct PresetTree
    {
        // root and outside are set up before this body runs, because members are initialised
        // first, so the files can be written into them here.
        PresetTree()
        {
            browsertest::writeFile (root, "Default.R46Preset", "default");
            browsertest::writeFile (root, "a.R46Preset", "a");
            browsertest::writeFile (root, "Sub/b.R46Preset", "b");
            browsertest::writeFile (outside, "c.R46Preset", "c");
        }

        juce::File at (const juce::String& path) const { return root.getChildFile (path); }

        const juce::File root = browsertest::freshFolder ("ops-root");
        const juce::File outside = browsertest::freshFolder ("ops-outside");
    };
}

TEST (PresetOperations, TypedNamesBecomeFileNames)
{
    const struct
    {
        const char* typed;
        const char* legal;
        const char* presetFile;
    } cases[] = {
        { "  Name  ", "Name", "Name.R46Preset" },
        { "a/b", "ab", "ab.R46Preset" },
        { "x...", "x", "x.R46Preset" },
        { "..", "", "" },
        { " . ", "", "" },
        { "", "", "" },
        { ".x", "x", "x.R46Preset" },
        { "../x", "x", "x.R46Preset" },
        { "Bright.Mix", "Bright.Mix", "Bright.Mix.R46Preset" },
        { "Vocal v1.2", "Vocal v1.2", "Vocal v1.2.R46Preset" },
        { "x.r46preset", "x.r46preset", "x.r46preset" },
        { "x.wav", "x.wav", "x.wav.R46Preset" },
        { "Ünïcødé ✓", "Ünïcødé ✓", "Ünïcødé ✓.R46Preset" },
    };

    for (const auto& c : cases)
    {
        const auto legal = PresetNames::makeLegalName (browsertest::utf8 (c.typed));
        EXPECT_EQ (legal, browsertest::utf8 (c.legal)) << c.typed;

        // presetFileName is checked only for non-empty names, since an empty name has no file.
        if (legal.isNotEmpty())
        {
            EXPECT_EQ (PresetNames::presetFileName (legal), browsertest::utf8 (c.presetFile)) << c.typed;
        }
    }
}

TEST (PresetOperations, NewFoldersTakeTheFirstFreeNameAndRecreateAMissingBase)
{
    const auto folder = browsertest::freshFolder ("new-folder");
    folder.getChildFile ("New Folder").createDirectory();
    folder.getChildFile ("New Folder (3)").createDirectory();

    // New Folder is taken, so (2) is used. On the next call (2) and (3) are both taken, so it
    // becomes (4).
    EXPECT_EQ (PresetOperations::makeNewFolder (folder, folder), folder.getChildFile ("New Folder (2)"));
    EXPECT_EQ (PresetOperations::makeNewFolder (folder, folder), folder.getChildFile ("New Folder (4)"));

    const auto gone = folder.getChildFile ("Gone");
    // The base folder Gone does not exist; it is created along with New Folder inside it.
    EXPECT_EQ (PresetOperations::makeNewFolder (folder, gone), gone.getChildFile ("New Folder"));
    EXPECT_TRUE (gone.getChildFile ("New Folder").isDirectory());
}

TEST (PresetOperations, MovedLocationsFollowTheItemAndWhatLiesInside)
{
    const juce::File from ("/p/Presets/Old");
    const juce::File to ("/p/Presets/New");

    EXPECT_EQ (PresetOperations::movedLocation (from, from, to), to);
    EXPECT_EQ (PresetOperations::movedLocation (from.getChildFile ("a/b.R46Preset"), from, to), to.getChildFile ("a/b.R46Preset"));
    // Older only shares a text prefix with Old, so it does not count as inside it and gets an
    // empty File. The parent of Old gets an empty File too.
    EXPECT_EQ (PresetOperations::movedLocation (juce::File ("/p/Presets/Older/b.R46Preset"), from, to), juce::File());
    EXPECT_EQ (PresetOperations::movedLocation (juce::File ("/p/Presets"), from, to), juce::File());
}

TEST (PresetOperations, SaveAsTellsWhyNothingWasWrittenAndNeverReplaces)
{
    PresetTree tree;
    using O = PresetSaving::Outcome;

    // Destinations outside the root, missing destinations and empty destinations are all refused
    // before any write. A name that becomes empty once made legal is refused too.
    EXPECT_EQ (PresetSaving::saveAs (tree.root, tree.outside, "x", bytes ("new")).outcome, O::invalidDestination);
    EXPECT_EQ (PresetSaving::saveAs (tree.root, tree.at ("Gone"), "x", bytes ("new")).outcome, O::invalidDestination);
    EXPECT_EQ (PresetSaving::saveAs (tree.root, {}, "x", bytes ("new")).outcome, O::invalidDestination);
    EXPECT_EQ (PresetSaving::saveAs (tree.root, tree.root, " .. ", bytes ("new")).outcome, O::emptyName);

    const auto taken = PresetSaving::saveAs (tree.root, tree.root, "a", bytes ("new"));
    EXPECT_EQ (taken.outcome, O::saved);
    // a is taken, so a(2) is used with no space before the bracket, and the existing a keeps its
    // contents.
    EXPECT_EQ (taken.file, tree.at ("a(2).R46Preset"));
    EXPECT_EQ (taken.file.loadFileAsString(), "new");
    EXPECT_EQ (tree.at ("a.R46Preset").loadFileAsString(), "a");

    {
        testenv::FileFaults faults ({ FileStep::write });
        EXPECT_EQ (PresetSaving::saveAs (tree.root, tree.at ("Sub"), "Fresh", bytes ("new")).outcome, O::writeFailed);
    }
    // The failed write leaves no partial file behind.
    EXPECT_FALSE (tree.at ("Sub/Fresh.R46Preset").exists());

    // " Fresh. " is trimmed to Fresh, the same name the failed attempt wanted.
    const auto fresh = PresetSaving::saveAs (tree.root, tree.at ("Sub"), " Fresh. ", bytes ("new"));
    EXPECT_EQ (fresh.outcome, O::saved);
    EXPECT_EQ (fresh.file, tree.at ("Sub/Fresh.R46Preset"));
}

TEST (PresetOperations, AFreeNameIsFoundByBytesAmongNamesThatAreNoText)
{
    using namespace namebytes;
    const auto root = browsertest::freshFolder ("free-names");
    // The folder name and the file name are byte sequences that are not valid text. Every path
    // below is built and compared as bytes.
    const std::string folderName = "Deep\xc1\xbf", name = "caf\xe9";
    ASSERT_EQ (::mkdir (pathOf (root, folderName).c_str(), 0755), 0);
    const auto folder = platform::childOfDiskName (root, folderName);

    // The name and its (2) form are taken both in the root and in the folder.
    for (const auto& taken : { name + ".R46Preset", name + "(2).R46Preset" })
    {
        makeFileWithBytes (root, taken, std::string ("old"));
        makeFileWithBytes (root, folderName + "/" + taken, std::string ("old"));
    }

    // A name of its own beside them, and a plain name in a folder whose name
    // is no text: each numbered past the taken ones.
    EXPECT_EQ (platform::pathBytesOf (PresetNames::firstFreeName (platform::childOfDiskName (root, name + ".R46Preset"))),
               pathOf (root, name + "(3).R46Preset"));
    // Starting from the (2) name still gives (3) rather than adding a second number.
    EXPECT_EQ (platform::pathBytesOf (PresetNames::firstFreeName (platform::childOfDiskName (root, name + "(2).R46Preset"))),
               pathOf (root, name + "(3).R46Preset"));

    const auto inFolder = [&] (const std::string& file) { return pathOf (root, folderName + "/" + file); };
    makeFileWithBytes (root, folderName + "/a.R46Preset", std::string ("old"));
    makeFileWithBytes (root, folderName + "/a(2).R46Preset", std::string ("old"));
    // a and a(2) are taken in the folder, so the save goes to a(3), and the files already there
    // keep their bytes.
    const auto saved = PresetSaving::saveAs (root, folder, "a", bytes ("new"));
    EXPECT_EQ (saved.outcome, PresetSaving::Outcome::saved);
    EXPECT_EQ (platform::pathBytesOf (saved.file), inFolder ("a(3).R46Preset"));
    EXPECT_EQ (contentAt (inFolder ("a(3).R46Preset")), bytes ("new"));
    EXPECT_EQ (contentAt (inFolder ("a(2).R46Preset")), bytes ("old"));

    // The framework's own walks must never meet these names.
    EXPECT_TRUE (platform::deletePermanently (root));
}

TEST (PresetOperations, OverwriteReachesOnlyPresetsInsideThePresetFolder)
{
    PresetTree tree;

    // Targets outside the root, and an empty target, are refused, and c keeps its contents.
    EXPECT_FALSE (PresetSaving::overwrite (tree.root, tree.outside.getChildFile ("c.R46Preset"), bytes ("new")));
    EXPECT_FALSE (PresetSaving::overwrite (tree.root, {}, bytes ("new")));
    EXPECT_EQ (tree.outside.getChildFile ("c.R46Preset").loadFileAsString(), "c");

    EXPECT_TRUE (PresetSaving::overwrite (tree.root, tree.at ("Sub/b.R46Preset"), bytes ("new")));
    EXPECT_EQ (tree.at ("Sub/b.R46Preset").loadFileAsString(), "new");
}

TEST (PresetOperations, TheChosenFileGetsOurExtensionNoLeadingDotAndAFreeNameWhenItWasNotAskedAbout)
{
    const auto folder = browsertest::freshFolder ("chosen");
    browsertest::writeFile (folder, "x.R46Preset", "old");
    using O = PresetSaving::Outcome;

    // The dialog asked about this very file: it is replaced.
    const auto asked = PresetSaving::saveChosen (folder.getChildFile ("x.R46Preset"), bytes ("new"));
    EXPECT_EQ (asked.outcome, O::saved);
    EXPECT_EQ (asked.file.loadFileAsString(), "new");

    // "x" became x.R46Preset, which was never asked about.
    const auto renamed = PresetSaving::saveChosen (folder.getChildFile ("x"), bytes ("other"));
    // Adding the extension turned x into a name that was never offered for replacing, so a free
    // name is found instead.
    EXPECT_EQ (renamed.file, folder.getChildFile ("x(2).R46Preset"));
    EXPECT_EQ (folder.getChildFile ("x.R46Preset").loadFileAsString(), "new");

    // A leading dot is dropped, and a name made only of dots is refused.
    EXPECT_EQ (PresetSaving::saveChosen (folder.getChildFile (".hidden"), bytes ("h")).file, folder.getChildFile ("hidden.R46Preset"));
    EXPECT_EQ (PresetSaving::saveChosen (folder.getChildFile ("..."), bytes ("h")).outcome, O::emptyName);

    testenv::FileFaults faults ({ FileStep::write });
    EXPECT_EQ (PresetSaving::saveChosen (folder.getChildFile ("y"), bytes ("y")).outcome, O::writeFailed);
}

TEST (PresetOperations, ASavedStateHoldsTheModifiedMarkCleared)
{
    const auto marked = statetest::blobOf (statetest::stateText (statetest::paramXml ("p", "1")
                                                                 + statetest::entryXml (Globals::pRedDotState, "1")));
    const auto unmarked = statetest::blobOf (statetest::stateText (statetest::paramXml ("p", "1")));

    for (const auto* state : { &marked, &unmarked })
    {
        // With or without the mark, the saved state has the mark entry at "0" and keeps the other
        // entries unchanged.
        const auto saved = PresetSaving::asSaved (*state);
        const auto xml = StateEnvelope::parse (saved.getData(), saved.getSize());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (statetest::entryValues (*xml, Globals::pRedDotState), juce::StringArray ("0"));
        EXPECT_EQ (xml->getChildByAttribute ("id", "p")->getStringAttribute ("value"), "1");
    }

    // What is no state is written as it stands.
    EXPECT_EQ (PresetSaving::asSaved (bytes ("no state")), bytes ("no state"));
}

// Each case gives the item, the new name, the expected outcome, whether the item is a folder, and
// the expected target. A change only in letter case counts as a rename, while the identical name
// is unchanged. Default, the root and missing items are refused. A folder may not take a preset's
// file name.
TEST (PresetOperations, RenamingTellsWhatHappened)
{
    using O = PresetRenaming::Outcome;

    const struct
    {
        const char* item;
        const char* name;
        O outcome;
        bool isFolder;
        const char* target;
    } cases[] = {
        { "a.R46Preset", "A2", O::renamed, false, "A2.R46Preset" },
        { "a.R46Preset", "A", O::renamed, false, "A.R46Preset" },
        { "a.R46Preset", "a", O::unchanged, false, "a.R46Preset" },
        { "a.R46Preset", "Default", O::nameTaken, false, "Default.R46Preset" },
        { "a.R46Preset", "", O::emptyName, false, "" },
        { "Sub", "Drums", O::renamed, true, "Drums" },
        { "Sub", "a.R46Preset", O::nameTaken, true, "a.R46Preset" },
        { "Sub", "", O::emptyName, true, "" },
        { "Default.R46Preset", "Other", O::refused, false, "" },
        { "", "Other", O::refused, false, "" },
        { "Gone.R46Preset", "Other", O::refused, false, "" },
    };

    for (const auto& c : cases)
    {
        PresetTree tree;
        // An empty item stands for the root itself.
        const auto item = juce::String (c.item).isEmpty() ? tree.root : tree.at (c.item);
        const auto result = PresetRenaming::rename (tree.root, item, c.name);

        EXPECT_EQ (result.outcome, c.outcome) << c.item << " -> " << c.name;
        EXPECT_EQ (result.isFolder, c.isFolder) << c.item << " -> " << c.name;

        if (c.outcome == O::renamed)
        {
            EXPECT_TRUE (tree.at (c.target).exists()) << c.target;
            EXPECT_EQ (result.target.getFileName(), juce::String (c.target));
        }
        else if (juce::String (c.item).isNotEmpty() && c.outcome != O::refused)
        {
            EXPECT_TRUE (item.exists()) << c.item;
        }
    }

    PresetTree tree;
    testenv::FileFaults faults ({ FileStep::move });
    // When the move fails, the outcome is failed and the file keeps its contents.
    EXPECT_EQ (PresetRenaming::rename (tree.root, tree.at ("a.R46Preset"), "x").outcome, O::failed);
    EXPECT_EQ (tree.at ("a.R46Preset").loadFileAsString(), "a");
}

TEST (PresetOperations, CutAndPasteRefuseWhatWouldBreakTheFolderAndMoveTheRest)
{
    using O = PresetMoving::Outcome;
    PresetTree tree;
    const auto c = tree.outside.getChildFile ("c.R46Preset");

    EXPECT_EQ (PresetMoving::cutPreset (tree.root, tree.at ("a.R46Preset")), O::done);
    // Default and items outside the root cannot be cut. Items that are gone report gone, and the
    // root folder has its own outcome.
    EXPECT_EQ (PresetMoving::cutPreset (tree.root, tree.at ("Default.R46Preset")), O::refused);
    EXPECT_EQ (PresetMoving::cutPreset (tree.root, c), O::refused);
    EXPECT_EQ (PresetMoving::cutPreset (tree.root, tree.at ("Gone.R46Preset")), O::gone);
    EXPECT_EQ (PresetMoving::cutFolder (tree.root, tree.at ("Sub")), O::done);
    EXPECT_EQ (PresetMoving::cutFolder (tree.root, tree.root), O::isPresetsRoot);
    EXPECT_EQ (PresetMoving::cutFolder (tree.root, tree.outside), O::refused);
    EXPECT_EQ (PresetMoving::cutFolder (tree.root, tree.at ("Gone")), O::gone);

    const struct
    {
        juce::File item;
        bool isFolder;
        juce::File destination;
        // Each entry is an item, whether it is a folder, a destination and the expected refusal. A
        // destination outside the root counts as notAFolder, just like a destination that is a
        // file.
        O outcome;
    } refusals[] = {
        { tree.at ("Gone.R46Preset"), false, tree.at ("Sub"), O::gone },
        { tree.at ("a.R46Preset"), false, tree.outside, O::notAFolder },
        { tree.at ("a.R46Preset"), false, tree.at ("a.R46Preset"), O::notAFolder },
        { c, false, tree.at ("Sub"), O::refused },
        { tree.at ("Default.R46Preset"), false, tree.at ("Sub"), O::refused },
        { tree.root, true, tree.at ("Sub"), O::isPresetsRoot },
        { tree.at ("Sub"), true, tree.at ("Sub"), O::intoItself },
        { tree.at ("a.R46Preset"), false, tree.root, O::alreadyThere },
    };

    for (const auto& r : refusals)
        EXPECT_EQ (PresetMoving::paste (tree.root, r.item, r.isFolder, r.destination).outcome, r.outcome)
            << r.item.getFullPathName() << " -> " << r.destination.getFullPathName();

    browsertest::writeFile (tree.root, "Sub/a.R46Preset", "other a");
    // A clash with an existing name is refused rather than replacing the file, so Sub/a keeps
    // "other a".
    EXPECT_EQ (PresetMoving::paste (tree.root, tree.at ("a.R46Preset"), false, tree.at ("Sub")).outcome, O::nameTaken);
    EXPECT_EQ (tree.at ("Sub/a.R46Preset").loadFileAsString(), "other a");

    tree.at ("Deeper").createDirectory();
    {
        testenv::FileFaults faults ({ FileStep::move });
        EXPECT_EQ (PresetMoving::paste (tree.root, tree.at ("Sub"), true, tree.at ("Deeper")).outcome, O::failed);
    }
    // The failed folder move leaves Sub and its contents in place.
    EXPECT_EQ (tree.at ("Sub/b.R46Preset").loadFileAsString(), "b");

    const auto pasted = PresetMoving::paste (tree.root, tree.at ("Sub"), true, tree.at ("Deeper"));
    EXPECT_EQ (pasted.outcome, O::done);
    // The folder moves as a whole, under its own name, into the destination.
    EXPECT_EQ (pasted.target, tree.at ("Deeper/Sub"));
    EXPECT_EQ (tree.at ("Deeper/Sub/b.R46Preset").loadFileAsString(), "b");
    EXPECT_FALSE (tree.at ("Sub").exists());
}

TEST (PresetOperations, DropsNeverReplaceAndCopiesKeepTheOriginal)
{
    using O = PresetMoving::Outcome;
    PresetTree tree;
    tree.at ("Other").createDirectory();

    // The last argument true copies Sub, so it ends up both in Other and in its old place.
    const auto copied = PresetMoving::drop (tree.root, tree.at ("Sub"), tree.at ("Other"), true);
    EXPECT_EQ (copied.outcome, O::done);
    EXPECT_EQ (tree.at ("Other/Sub/b.R46Preset").loadFileAsString(), "b");
    EXPECT_TRUE (tree.at ("Sub/b.R46Preset").existsAsFile());

    // Other/Sub now exists from the copy, so a move with the same name is refused.
    EXPECT_EQ (PresetMoving::drop (tree.root, tree.at ("Sub"), tree.at ("Other"), false).outcome, O::nameTaken);

    {
        testenv::FileFaults faults ({ FileStep::move });
        EXPECT_EQ (PresetMoving::drop (tree.root, tree.at ("a.R46Preset"), tree.at ("Other"), false).outcome, O::failed);
    }
    EXPECT_EQ (tree.at ("a.R46Preset").loadFileAsString(), "a");

    const auto moved = PresetMoving::drop (tree.root, tree.at ("a.R46Preset"), tree.at ("Other"), false);
    EXPECT_EQ (moved.outcome, O::done);
    EXPECT_EQ (moved.target.loadFileAsString(), "a");
    EXPECT_FALSE (tree.at ("a.R46Preset").exists());
}

TEST (PresetOperations, OnlyPresetsOtherThanDefaultAndFoldersBelowThePresetFolderAreDeleted)
{
    using K = PresetRemoval::Kind;
    PresetTree tree;

    // Only non-Default presets and folders below the root can be deleted. Default, the root itself
    // and missing items are all none.
    EXPECT_EQ (PresetRemoval::kindOf (tree.root, tree.at ("a.R46Preset")), K::preset);
    EXPECT_EQ (PresetRemoval::kindOf (tree.root, tree.at ("Sub")), K::folder);
    EXPECT_EQ (PresetRemoval::kindOf (tree.root, tree.at ("Default.R46Preset")), K::none);
    EXPECT_EQ (PresetRemoval::kindOf (tree.root, tree.root), K::none);
    EXPECT_EQ (PresetRemoval::kindOf (tree.root, tree.at ("Gone.R46Preset")), K::none);

    // Deleting Sub removes it together with its contents and leaves the rest of the root alone.
    const auto outcome = PresetRemoval::deleteForGood (tree.root, tree.at ("Sub"));
    EXPECT_TRUE (outcome.deleted);
    EXPECT_FALSE (tree.at ("Sub").exists());
    EXPECT_TRUE (tree.at ("a.R46Preset").existsAsFile());
}
