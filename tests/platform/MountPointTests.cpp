// Nothing a delete or a trash does reaches into another file system: not the
// one mounted at the item itself, not one mounted below it.

#include "support/BrowserTestSupport.h"
#include "support/MountedDisk.h"

#include "platform/FileOperations.h"
#include "platform/Trash.h"

#include <map>

#include <unistd.h>

using namespace browsertest;

namespace
{
    using Contents = std::map<juce::String, juce::String>;

    // Every file on the disk by its path there, with its content.
    Contents everyFileOn (const juce::File& top)
    {
        // Keyed by the path relative to top, so two snapshots of the same disk compare equal
        // exactly when every file keeps its place and its text.
        Contents contents;

        // Recursive with the wildcard "*", so hidden entries such as the .Trash-<uid> folder that
        // fillFolder writes are part of the snapshot too.
        for (const auto& file : top.findChildFiles (juce::File::findFiles, true, "*"))
            contents[file.getRelativePathFrom (top)] = file.loadFileAsString();

        return contents;
    }

    void fillFolder (const juce::File& top)
    {
        writeFile (top, "Lead.R46Preset", "lead");
        writeFile (top, "Set/Inner/Pad.R46Preset", "pad");
        // A per-user trash folder already on the other disk, named with the real uid, so the
        // before/after comparison also covers the one folder a trash operation would be most
        // likely to write into.
        writeFile (top, ".Trash-" + juce::String ((int) ::getuid()) + "/files/old.R46Preset", "old");
    }
}

TEST (MountPoints, AFolderThatIsAMountPointIsNeitherTrashedNorEmptiedAndNoTrashAppearsBesideIt)
{
    for (const auto kind : { testenv::MountedDisk::Kind::tmpfs, testenv::MountedDisk::Kind::ext4 })
    {
        const auto presets = freshFolder ("mount-root");
        testenv::MountedDisk disk (presets.getChildFile ("Disk"), kind);
        SKIP_UNLESS_MOUNTED (disk)
        fillFolder (disk.point);
        const auto before = everyFileOn (disk.point);

        EXPECT_TRUE (platform::mountPointsIn (presets, disk.point).contains (disk.point));
        EXPECT_FALSE (platform::moveToTrash (presets, disk.point));

        // The mount point itself is the item, so nothing under it may go: deleted and removedSome
        // both stay false and the point is listed in stayed.
        const auto outcome = platform::deletePermanently (presets, disk.point);
        EXPECT_FALSE (outcome.deleted);
        EXPECT_FALSE (outcome.removedSome);
        EXPECT_TRUE (outcome.stayed.contains (disk.point));

        EXPECT_EQ (everyFileOn (disk.point), before);
        // Neither the per-user form nor the shared form of a trash folder may be created in the
        // folder that holds the mount.
        EXPECT_FALSE (presets.getChildFile (".Trash-" + juce::String ((int) ::getuid())).exists());
        EXPECT_FALSE (presets.getChildFile (".Trash").exists());
    }
}

TEST (MountPoints, AFolderHoldingAMountPointIsNotTrashedAndAPermanentDeleteKeepsEveryByteOnTheOtherDisk)
{
    for (const auto kind : { testenv::MountedDisk::Kind::tmpfs, testenv::MountedDisk::Kind::ext4 })
    {
        const auto presets = freshFolder ("mount-inside");
        const auto folder = presets.getChildFile ("Bank");
        writeFile (folder, "Mine.R46Preset", "mine");
        testenv::MountedDisk disk (folder.getChildFile ("Sub").getChildFile ("Disk"), kind);
        SKIP_UNLESS_MOUNTED (disk)
        fillFolder (disk.point);
        const auto before = everyFileOn (disk.point);

        // The mount sits two levels below Bank, under Sub, and is still the one and only mount
        // point reported.
        EXPECT_EQ (platform::mountPointsIn (presets, folder), juce::Array<juce::File> { disk.point });

        // Nothing moved: the rename would have carried the other disk along.
        EXPECT_FALSE (platform::moveToTrash (presets, folder));
        EXPECT_TRUE (folder.getChildFile ("Mine.R46Preset").existsAsFile());
        EXPECT_EQ (everyFileOn (disk.point), before);

        // Asked for good: what is on this disk goes, the other disk stays whole.
        const auto outcome = platform::deletePermanently (presets, folder);
        EXPECT_FALSE (outcome.deleted);
        // removedSome is true because Mine.R46Preset, on the presets' own disk, is removed;
        // deleted is false because Bank cannot go while the mount remains inside it.
        EXPECT_TRUE (outcome.removedSome);
        EXPECT_EQ (outcome.stayed, juce::Array<juce::File> { disk.point });
        EXPECT_FALSE (folder.getChildFile ("Mine.R46Preset").exists());
        EXPECT_EQ (everyFileOn (disk.point), before);
    }
}
