/*
 * Tests the platform::disk steps that work through open folder handles: a FolderHandle refuses
 * symbolic links below its start and stays bound to the folder it opened even after that folder
 * moves, listing and stat report links as links, temporaries stay locked by their writer, and
 * renames and copies never replace a taken name. Each test builds a Disk, a fresh root holding an
 * inside folder that handles are opened under and an outside folder with keep.txt, which the tests
 * check is neither written into nor lost.
 */
#include <gtest/gtest.h>

#include "platform/DiskSteps.h"
#include "platform/FolderHandle.h"
#include "support/TestEnvironment.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
    // A fresh folder of the temporary home, with an outside folder beside it
    // that no step may touch.
    struct Disk
    {
        // The root is deleted first so that leftovers of an earlier run that stopped before its
        // destructor ran cannot affect this one.
        explicit Disk (const char* name)
            : root (juce::File (testenv::temporaryHome()).getChildFile (name))
        {
            root.deleteRecursively();
            // createDirectory also creates missing parents, so this brings the deleted root back
            // as well.
            inside.createDirectory();
            outside.createDirectory();
            // Giving outside exactly one child lets the handle test count to one to show nothing
            // landed there, and lets the link test check that the link's target kept its content.
            outside.getChildFile ("keep.txt").replaceWithText ("outside");
        }

        ~Disk() { root.deleteRecursively(); }

        // Every handle is opened relative to inside, so opening root, which lies above it, fails.
        platform::FolderHandle open (const juce::File& folder) const { return platform::FolderHandle::open (inside, folder); }

        // root is declared before inside and outside, so it is set by the constructor before their
        // default initialisers read it.
        juce::File root, inside = root.getChildFile ("inside"), outside = root.getChildFile ("outside");
    };
}

// A handle is the folder it opened: swapping its path for a link afterwards
// changes nothing, and no link below the starting folder is ever entered.
TEST (DiskSteps, HandlesNeverFollowALinkBelowTheirStartAndStayOnTheFolderTheyOpened)
{
    Disk disk ("disk-steps-handles");
    const auto sub = disk.inside.getChildFile ("Sub");
    ASSERT_TRUE (sub.createDirectory());
    // Creates inside/Out as a link leading to outside.
    ASSERT_TRUE (disk.outside.createSymbolicLink (disk.inside.getChildFile ("Out"), true));

    EXPECT_FALSE (disk.open (disk.inside.getChildFile ("Out")).isValid()) << "a link leading out";
    EXPECT_FALSE (disk.open (disk.root).isValid()) << "above the start";

    auto top = disk.open (disk.inside);
    ASSERT_TRUE (top.isValid());
    EXPECT_FALSE (top.child ("Out").isValid()) << "child refuses a link";

    auto held = top.child ("Sub");
    ASSERT_TRUE (held.isValid());
    const auto moved = disk.inside.getChildFile ("Moved");
    ASSERT_TRUE (sub.moveFileTo (moved));
    // The old path of Sub now leads outside, so anything that re-resolved the path instead of
    // using the held handle would end up there.
    ASSERT_TRUE (disk.outside.createSymbolicLink (sub, true));
    EXPECT_EQ (held.location(), moved);

    // What a step writes through the held handle lands in the moved folder.
    std::string name;
    // The step stores the new file's name in name and returns an open descriptor, or a negative
    // value on failure.
    const int fd = platform::disk::createTemporaryFile (held.get(), name, 0644);
    ASSERT_GE (fd, 0);
    ::close (fd);
    EXPECT_TRUE (moved.getChildFile (name).existsAsFile());
    // Still only keep.txt: the write went to the moved folder, not through the link at the old
    // path.
    EXPECT_EQ (disk.outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST (DiskSteps, StatAndNamesSeeLinksAsLinksAndLeaveOutTheDotEntries)
{
    Disk disk ("disk-steps-names");
    disk.inside.getChildFile ("a.txt").replaceWithText ("a");
    ASSERT_TRUE (disk.outside.createSymbolicLink (disk.inside.getChildFile ("link"), true));
    auto folder = disk.open (disk.inside);

    std::vector<std::string> names;
    ASSERT_TRUE (platform::disk::namesIn (folder.get(), names));
    // Directory order is not fixed, so the names are sorted before comparing.
    std::sort (names.begin(), names.end());
    EXPECT_EQ (names, (std::vector<std::string> { "a.txt", "link" }));

    struct stat info
    {};
    ASSERT_TRUE (platform::disk::statAt (folder.get(), "link", info));
    // The link leads to a folder, yet stat reports a link, so it does not follow it.
    EXPECT_TRUE (S_ISLNK (info.st_mode));
    EXPECT_FALSE (platform::disk::statAt (folder.get(), "missing", info));
}

// A temporary file is locked while it is written, so a later clean-up can
// tell it from one whose writer died; a rename never replaces anything.
TEST (DiskSteps, TemporariesAreLockedAndRenamesNeverReplace)
{
    Disk disk ("disk-steps-rename");
    auto folder = disk.open (disk.inside);

    std::string temporary;
    const int fd = platform::disk::createTemporaryFile (folder.get(), temporary, 0644);
    ASSERT_GE (fd, 0);
    ASSERT_TRUE (platform::disk::writeAll (fd, "new", 3));

    // A second, separate open: flock locks belong to each open file description, so this
    // descriptor competes with the writer's lock.
    const int other = ::openat (folder.get(), temporary.c_str(), O_RDONLY);
    ASSERT_GE (other, 0);
    // LOCK_NB makes the attempt fail at once instead of waiting for the writer.
    EXPECT_NE (::flock (other, LOCK_EX | LOCK_NB), 0) << "held by its writer";
    ::close (fd);
    // Closing the writer's descriptor releases its lock.
    EXPECT_EQ (::flock (other, LOCK_EX | LOCK_NB), 0) << "free once the writer is done";
    ::close (other);

    const auto taken = disk.inside.getChildFile ("taken.txt");
    taken.replaceWithText ("old");
    EXPECT_FALSE (platform::disk::renameWithoutReplacing (folder.get(), temporary, folder.get(), "taken.txt", taken));
    EXPECT_EQ (taken.loadFileAsString(), "old");
    // The failed rename leaves the temporary where it was, with its content intact.
    EXPECT_EQ (disk.inside.getChildFile (temporary).loadFileAsString(), "new");

    EXPECT_TRUE (platform::disk::renameWithoutReplacing (folder.get(), temporary, folder.get(), "free.txt", taken));
    EXPECT_EQ (disk.inside.getChildFile ("free.txt").loadFileAsString(), "new");
}

// Copies take a link as a link; a removal takes the link and never what it
// leads to.
TEST (DiskSteps, CopiesAndRemovalsTakeLinksAsLinks)
{
    Disk disk ("disk-steps-links");
    const auto folder = disk.inside.getChildFile ("Folder");
    folder.getChildFile ("Deep").createDirectory();
    folder.getChildFile ("Deep/file.txt").replaceWithText ("deep");
    ASSERT_TRUE (disk.outside.createSymbolicLink (folder.getChildFile ("Deep/out"), true));
    auto top = disk.open (disk.inside);

    // Copies a tree whose Deep folder holds a link that leads outside.
    ASSERT_TRUE (platform::disk::copyItem (top.get(), "Folder", top.get(), "Copy"));
    const auto copy = disk.inside.getChildFile ("Copy");
    EXPECT_EQ (copy.getChildFile ("Deep/file.txt").loadFileAsString(), "deep");
    EXPECT_TRUE (copy.getChildFile ("Deep/out").isSymbolicLink());
    // The copy is a link with the same target, not a copy of what outside holds.
    EXPECT_EQ (copy.getChildFile ("Deep/out").getLinkedTarget(), disk.outside);
    EXPECT_FALSE (platform::disk::copyItem (top.get(), "Folder", top.get(), "Copy")) << "never onto a taken name";

    for (const auto* name : { "Folder", "Copy" })
    {
        // Each removal gets a fresh state; an empty stayed list means nothing was left behind.
        platform::disk::RemoveState state;
        EXPECT_TRUE (platform::disk::removeItem (top.get(), name, disk.inside.getChildFile (name), state)) << name;
        EXPECT_TRUE (state.stayed.isEmpty());
        EXPECT_FALSE (disk.inside.getChildFile (name).exists());
    }

    // Removing Deep/out took only the link, so the folder it led to kept its file.
    EXPECT_EQ (disk.outside.getChildFile ("keep.txt").loadFileAsString(), "outside");
}
