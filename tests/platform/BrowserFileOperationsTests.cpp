/*
 * Checks the platform file operations on fresh folders: safe writes, moves and copies that never
 * replace, symbolic links, the trash with its records, and the fall-back to a permanent delete.
 * testenv::FileFaults makes chosen FileSteps fail while it is in scope. It takes either a list of
 * steps or a predicate called with each step and item, so a test can fail the nth removal or one
 * rename. After each failure a test checks that the original bytes survive and no temporaries are
 * left.
 */
#include "support/BrowserTestSupport.h"
#include "support/FileFaults.h"

#include "platform/FileOperations.h"
#include "platform/Trash.h"

using platform::FileStep;

namespace
{
    using browsertest::bytes;

    // Everything in folder, hidden names included, relative to it.
    juce::String everythingIn (const juce::File& folder)
    {
        // Lists the whole tree as one sorted string, so a leftover temporary or a created folder
        // changes the result.
        juce::StringArray names;

        // True makes the walk recursive, and directories are listed as well, which is why "sub"
        // shows up below.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getRelativePathFrom (folder));

        // True ignores case, so "B.R46Preset" sorts between "a.R46Preset" and "sub".
        names.sort (true);
        return names.joinIntoString (", ");
    }
}

TEST (BrowserFileOperations, SafeWriteNeverLeavesAHalfOrEmptyFileAndNeverReplacesUnasked)
{
    const auto folder = browsertest::freshFolder ("safe-write");
    const auto file = browsertest::writeFile (folder, "a.R46Preset", "old");

    // The file exists and replacing was not asked for.
    EXPECT_FALSE (platform::writeFileSafely (file, bytes ("new"), false));
    // Empty data is refused even when replacing is allowed.
    EXPECT_FALSE (platform::writeFileSafely (file, {}, true));
    {
        // Fails the write step only inside this block.
        testenv::FileFaults faults ({ FileStep::write });
        EXPECT_FALSE (platform::writeFileSafely (file, bytes ("new"), true));
    }
    // None of the three refusals touched the old contents.
    EXPECT_EQ (file.loadFileAsString(), "old");

    EXPECT_TRUE (platform::writeFileSafely (file, bytes ("new"), true));
    EXPECT_EQ (file.loadFileAsString(), "new");
    // A new name needs no permission to replace.
    EXPECT_TRUE (platform::writeFileSafely (folder.getChildFile ("b.R46Preset"), bytes ("b"), false));

    folder.getChildFile ("c.R46Preset").createDirectory();
    // A directory in the way is not replaced by a file.
    EXPECT_FALSE (platform::writeFileSafely (folder.getChildFile ("c.R46Preset"), bytes ("c"), true));
    // The missing parent folder is not created.
    EXPECT_FALSE (platform::writeFileSafely (folder.getChildFile ("gone/d.R46Preset"), bytes ("d"), false));

    // Neither d nor any temporary was left behind.
    EXPECT_EQ (everythingIn (folder), "a.R46Preset, b.R46Preset, c.R46Preset");
}

TEST (BrowserFileOperations, MovesAndCopiesNeverReplaceAndAFailureKeepsTheOriginal)
{
    const auto folder = browsertest::freshFolder ("move-copy");
    const auto a = browsertest::writeFile (folder, "a.R46Preset", "a");
    const auto b = browsertest::writeFile (folder, "b.R46Preset", "b");

    // b exists, so neither the move nor the copy may go ahead.
    EXPECT_FALSE (platform::moveWithoutReplacing (a, b));
    EXPECT_FALSE (platform::copyWithoutReplacing (a, b));
    EXPECT_EQ (a.loadFileAsString(), "a");
    EXPECT_EQ (b.loadFileAsString(), "b");

    const auto moved = folder.getChildFile ("sub/a.R46Preset");
    moved.getParentDirectory().createDirectory();
    {
        // With move and copy failing, the original must stay and nothing may appear at the
        // destination.
        testenv::FileFaults faults ({ FileStep::move, FileStep::copy });
        EXPECT_FALSE (platform::moveWithoutReplacing (a, moved));
        EXPECT_FALSE (platform::copyWithoutReplacing (a, moved));
    }
    EXPECT_TRUE (a.existsAsFile());
    EXPECT_FALSE (moved.exists());

    EXPECT_TRUE (platform::moveWithoutReplacing (a, moved));
    EXPECT_EQ (moved.loadFileAsString(), "a");
    EXPECT_FALSE (a.exists());

    // Only the letter case changes.
    EXPECT_TRUE (platform::moveWithoutReplacing (b, folder.getChildFile ("B.R46Preset")));
    EXPECT_EQ (folder.getChildFile ("B.R46Preset").loadFileAsString(), "b");

    // The name a.R46Preset is free again after the move, so a copy may take it; the move after it
    // then finds it taken.
    EXPECT_TRUE (platform::copyWithoutReplacing (moved, folder.getChildFile ("a.R46Preset")));
    EXPECT_FALSE (platform::moveWithoutReplacing (moved, folder.getChildFile ("a.R46Preset")));
    EXPECT_EQ (everythingIn (folder), "a.R46Preset, B.R46Preset, sub, sub/a.R46Preset");
}

TEST (BrowserFileOperations, FolderCopiesTakeLinksAsLinksAndDeletesNeverFollowThem)
{
    const auto folder = browsertest::freshFolder ("links");
    const auto outside = browsertest::freshFolder ("links-outside");
    const auto kept = browsertest::writeFile (outside, "keep.R46Preset", "keep");

    const auto source = folder.getChildFile ("Source");
    browsertest::writeFile (source, "inner/p.R46Preset", "p");
    // A link inside the source points at a folder outside it.
    ASSERT_TRUE (outside.createSymbolicLink (source.getChildFile ("link"), true));

    const auto copy = folder.getChildFile ("Copy");
    ASSERT_TRUE (platform::copyWithoutReplacing (source, copy));
    EXPECT_EQ (copy.getChildFile ("inner/p.R46Preset").loadFileAsString(), "p");
    // The copy holds a link, not a copy of what it points at.
    EXPECT_TRUE (copy.getChildFile ("link").isSymbolicLink());
    EXPECT_FALSE (platform::copyWithoutReplacing (source, copy));

    // Deleting the link must not delete what it points at, so kept must survive both deletes.
    EXPECT_TRUE (platform::deletePermanently (source));
    EXPECT_TRUE (platform::deletePermanently (copy));
    EXPECT_FALSE (source.exists());
    EXPECT_EQ (kept.loadFileAsString(), "keep");
}

TEST (BrowserFileOperations, TrashKeepsEveryItemWithItsRecord)
{
    const auto folder = browsertest::freshFolder ("trash");
    // The trash must lie under the test's own home, so the real trash is never touched; it is
    // emptied for a clean start.
    const auto trash = platform::trashFolder();
    ASSERT_TRUE (trash.isAChildOf (juce::File (testenv::temporaryHome())));
    trash.deleteRecursively();

    // The space and percent sign test the record's escaping; a second item with the same name must
    // not overwrite the first.
    const auto first = browsertest::writeFile (folder, "Lead 50%.R46Preset", "first");
    ASSERT_TRUE (platform::trashOrDelete (first));
    const auto second = browsertest::writeFile (folder, "Lead 50%.R46Preset", "second");
    ASSERT_TRUE (platform::moveToTrash (second));
    browsertest::writeFile (folder, "Sub/inner.R46Preset", "inner");
    ASSERT_TRUE (platform::moveToTrash (folder.getChildFile ("Sub")));

    EXPECT_EQ (everythingIn (folder), "");
    EXPECT_EQ (trash.getChildFile ("files/Lead 50%.R46Preset").loadFileAsString(), "first");
    // The clashing second name gets " (2)" before its extension.
    EXPECT_EQ (trash.getChildFile ("files/Lead 50% (2).R46Preset").loadFileAsString(), "second");
    EXPECT_EQ (trash.getChildFile ("files/Sub/inner.R46Preset").loadFileAsString(), "inner");

    juce::StringArray record;
    record.addLines (trash.getChildFile ("info/Lead 50%.R46Preset.trashinfo").loadFileAsString());
    record.removeEmptyStrings();
    ASSERT_EQ (record.size(), 3);
    EXPECT_EQ (record[0], "[Trash Info]");
    // In the path, a space becomes %20 and a percent sign becomes %25, so "Lead 50%.R46Preset"
    // becomes "Lead%2050%25.R46Preset".
    EXPECT_EQ (record[1], "Path=" + folder.getFullPathName().replace (" ", "%20") + "/Lead%2050%25.R46Preset");
    EXPECT_TRUE (record[2].startsWith ("DeletionDate=" + juce::Time::getCurrentTime().formatted ("%Y-%m-%d")));
    EXPECT_TRUE (trash.getChildFile ("info/Lead 50% (2).R46Preset.trashinfo").existsAsFile());
    EXPECT_TRUE (trash.getChildFile ("info/Sub.trashinfo").existsAsFile());
}

TEST (BrowserFileOperations, WithoutATrashTheDeleteIsPermanentAndWhenBothFailTheItemStays)
{
    const auto folder = browsertest::freshFolder ("no-trash");
    const auto trash = platform::trashFolder();
    trash.deleteRecursively();
    ASSERT_TRUE (trash.getParentDirectory().createDirectory());
    // A plain file where the trash folder should be makes moving to the trash fail.
    ASSERT_TRUE (trash.replaceWithText ("not a folder"));

    const auto preset = browsertest::writeFile (folder, "a.R46Preset", "a");
    EXPECT_FALSE (platform::moveToTrash (preset));
    EXPECT_TRUE (preset.existsAsFile());
    // With no usable trash, trashOrDelete falls back to a permanent delete.
    EXPECT_TRUE (platform::trashOrDelete (preset));
    EXPECT_FALSE (preset.exists());
    trash.deleteFile();

    const auto survivor = browsertest::writeFile (folder, "b.R46Preset", "b");
    // With both the trash and removal failing, the item must stay as it was.
    testenv::FileFaults faults ({ FileStep::trash, FileStep::remove });
    EXPECT_FALSE (platform::trashOrDelete (survivor));
    EXPECT_EQ (survivor.loadFileAsString(), "b");
}

//==============================================================================
namespace
{
    // Twelve presets and a sub-folder of two: sixteen entries to remove.
    juce::File makeSet (const juce::File& folder)
    {
        // Twelve files, two in Sub, Sub itself and Set itself make sixteen removals.
        const auto set = folder.getChildFile ("Set");

        for (int i = 1; i <= 12; ++i)
            browsertest::writeFile (set, "p" + juce::String (i) + ".R46Preset", "bytes of " + juce::String (i));

        browsertest::writeFile (set, "Sub/s1.R46Preset", "s1");
        browsertest::writeFile (set, "Sub/s2.R46Preset", "s2");
        return set;
    }
}

TEST (BrowserFileOperations, AMoveAcrossVolumesNeverLosesAByteWhereverRemovingTheOriginalStops)
{
    using platform::MoveResult;

    // failingRemoval counts remove steps. The first is expected to end in failed, with the
    // original whole; a later one leaves both copies. Removal 16 is Set itself, so every file is
    // gone and only the empty folder stays.
    const struct
    {
        int failingRemoval; // 0: none fails
        MoveResult result;
    } cases[] = {
        { 0, MoveResult::moved },
        { 1, MoveResult::failed },
        { 3, MoveResult::keptInBoth },
        { 14, MoveResult::keptInBoth },
        { 16, MoveResult::keptInBoth },
    };

    for (const auto& c : cases)
    {
        const auto folder = browsertest::freshFolder ("cross-volume");
        const auto set = makeSet (folder);
        const auto destination = folder.getChildFile ("Other/Set");
        destination.getParentDirectory().createDirectory();
        const auto before = browsertest::contentsOf (set);

        int removals = 0;
        MoveResult result;
        {
            // Answering true for crossVolume on set makes the move treat it as crossing volumes,
            // so it copies and then removes; the chosen removal fails.
            testenv::FileFaults faults ([&] (FileStep step, const juce::File& item) {
                if (step == FileStep::crossVolume)
                    return item == set;

                return step == FileStep::remove && ++removals == c.failingRemoval;
            });
            result = platform::moveItem (set, destination);
        }

        EXPECT_EQ (result, c.result) << c.failingRemoval;
        // Each file's bytes must be found in the original or in the destination.
        browsertest::expectEveryByteSomewhere (before, { set, destination });

        if (result == MoveResult::failed)
        {
            EXPECT_EQ (browsertest::contentsOf (set), before);
            EXPECT_FALSE (destination.exists());
            continue;
        }

        // The copy is whole; what is left of the original is untouched.
        EXPECT_EQ (browsertest::contentsOf (destination), before) << c.failingRemoval;

        for (const auto& [path, bytes] : browsertest::contentsOf (set))
            EXPECT_EQ (before.at (path), bytes) << path;

        EXPECT_EQ (set.exists(), result == MoveResult::keptInBoth) << c.failingRemoval;
        // No entry containing ".Set" may be left inside Other after the move.
        EXPECT_EQ (everythingIn (folder.getChildFile ("Other")).contains (".Set"), false);
    }
}

TEST (BrowserFileOperations, ARenameFailingAfterTheTemporaryFileIsWrittenLeavesTheOldBytes)
{
    for (const bool replace : { true, false })
    {
        const auto folder = browsertest::freshFolder ("late-rename");
        const auto file = browsertest::writeFile (folder, "a.R46Preset", "old");
        const auto target = replace ? file : folder.getChildFile ("b.R46Preset");
        juce::StringArray renamed;
        {
            // Every rename is recorded and failed, so the write stops just after its temporary
            // file is written.
            testenv::FileFaults faults ([&] (FileStep step, const juce::File& item) {
                if (step == FileStep::rename)
                    renamed.add (item.getFileName());

                return step == FileStep::rename;
            });
            EXPECT_FALSE (platform::writeFileSafely (target, bytes ("new"), replace));
        }

        // The rename was reached with the temporary file written, and nothing of it is left.
        ASSERT_EQ (renamed.size(), 1) << replace;
        // The one rename attempted starts from a name that isTemporaryName accepts.
        EXPECT_TRUE (platform::isTemporaryName (renamed[0]));
        EXPECT_EQ (file.loadFileAsString(), "old");
        // The temporary was removed after the failed rename.
        EXPECT_EQ (everythingIn (folder), "a.R46Preset");
    }
}

TEST (BrowserFileOperations, APermanentDeleteStoppingHalfwayLeavesTheRestWholeAndSaysSo)
{
    const auto folder = browsertest::freshFolder ("delete-halfway");
    const auto set = makeSet (folder);
    const auto before = browsertest::contentsOf (set);

    int removals = 0;
    bool removedSome = false;
    {
        // The trash always fails, which forces the permanent delete, and the fifth removal stops
        // it.
        testenv::FileFaults faults ([&] (FileStep step, const juce::File&) {
            return step == FileStep::trash || (step == FileStep::remove && ++removals == 5);
        });
        EXPECT_FALSE (platform::trashOrDelete (set, &removedSome));
    }

    EXPECT_TRUE (removedSome);
    const auto left = browsertest::contentsOf (set);
    // Four removals succeeded before the fifth failed, so four files are gone.
    EXPECT_EQ (left.size(), before.size() - 4);

    for (const auto& [path, content] : left)
        EXPECT_EQ (before.at (path), content) << path;

    // Nothing removed at all is no half delete.
    {
        testenv::FileFaults faults ({ FileStep::trash, FileStep::remove });
        // removedSome is still true from the call above and must be reset to false here.
        EXPECT_FALSE (platform::trashOrDelete (set, &removedSome));
    }
    EXPECT_FALSE (removedSome);
    EXPECT_EQ (browsertest::contentsOf (set), left);
}
