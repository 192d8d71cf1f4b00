/*
 * Checks that trashing follows the freedesktop layout on each file system: an item on a mounted
 * disk goes to that disk's own trash, with a .trashinfo record holding its escaped full path and a
 * deletion time. A shared .Trash/<uid> is used only when .Trash is a real sticky folder; otherwise
 * .Trash-<uid> at the top of the disk serves. A preset folder that is a link resolves to the disk
 * it points at, and names at the 255-byte limit are stored under shortened unique names. The
 * helpers work out trash paths and read records independently of the code under test.
 */
#include "support/BrowserTestSupport.h"
#include "support/MountedDisk.h"

#include "platform/FileOperations.h"
#include "platform/Trash.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace browsertest;

namespace
{
    // The Trash the freedesktop layout gives a file system mounted at top,
    // worked out here rather than asked of the code under test.
    juce::File ownTrashOf (const juce::File& top)
    {
        return top.getChildFile (".Trash-" + juce::String ((int) ::getuid()));
    }

    // Blank lines are removed, so a count of 3 means exactly the header, the Path line and the
    // DeletionDate line.
    juce::StringArray recordOf (const juce::File& trash, const juce::String& name)
    {
        juce::StringArray lines;
        lines.addLines (trash.getChildFile ("info/" + name + ".trashinfo").loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }

    juce::String decoded (const juce::String& escaped)
    {
        // Path= values are URL-escaped, so the "50%" in the preset name has to be decoded before
        // comparing.
        return juce::URL::removeEscapeChars (escaped);
    }

    mode_t modeOf (const juce::File& file)
    {
        struct stat info = {};
        ::lstat (file.getFullPathName().toRawUTF8(), &info);
        return info.st_mode;
    }
}

TEST (TrashOnEveryDisk, AnItemOnAnotherDiskGoesToThatDisksTrashWithARecordOfItsFullPath)
{
    const auto base = freshFolder ("trash-disk");
    testenv::MountedDisk disk (base.getChildFile ("disk"));
    SKIP_UNLESS_MOUNTED (disk)

    const auto presets = disk.point.getChildFile ("Presets");
    const auto preset = writeFile (presets, "Lead 50%.R46Preset", "lead");
    writeFile (presets, "Set/Inner/b.R46Preset", "b");
    const auto homeTrash = platform::trashFolder();
    // The home trash is removed first, so the check at 535 proves nothing went there.
    homeTrash.deleteRecursively();

    ASSERT_TRUE (platform::moveToTrash (presets, preset));
    ASSERT_TRUE (platform::moveToTrash (presets, presets.getChildFile ("Set")));

    const auto trash = ownTrashOf (disk.point);
    // Masking with 07777 keeps only permission bits; the trash folder must be 0700.
    EXPECT_EQ (modeOf (trash) & 07777, 0700u);
    EXPECT_EQ (trash.getChildFile ("files/Lead 50%.R46Preset").loadFileAsString(), "lead");
    // A trashed folder keeps its inner structure under files.
    EXPECT_EQ (trash.getChildFile ("files/Set/Inner/b.R46Preset").loadFileAsString(), "b");
    EXPECT_FALSE (preset.exists());
    EXPECT_FALSE (homeTrash.getChildFile ("files").exists());

    const auto record = recordOf (trash, "Lead 50%.R46Preset");
    ASSERT_EQ (record.size(), 3);
    EXPECT_EQ (record[0], "[Trash Info]");
    EXPECT_EQ (decoded (record[1].fromFirstOccurrenceOf ("Path=", false, false)), preset.getFullPathName());
    EXPECT_TRUE (record[2].startsWith ("DeletionDate=")) << record[2];
    // Only the length is compared, against a sample of the same shape, so the actual time need not
    // be known.
    EXPECT_EQ (record[2].length(), juce::String ("DeletionDate=2026-01-01T00:00:00").length());
    EXPECT_EQ (decoded (recordOf (trash, "Set")[1].fromFirstOccurrenceOf ("Path=", false, false)),
               presets.getChildFile ("Set").getFullPathName());
}

TEST (TrashOnEveryDisk, TheSharedTrashServesOnlyWhenItIsARealStickyFolder)
{
    const auto base = freshFolder ("trash-shared");
    const auto uid = juce::String ((int) ::getuid());

    const struct
    {
        const char* name;
        std::function<void (const juce::File& top)> prepare;
        bool shared;
    } cases[] = {
        { "sticky", [] (const juce::File& top) {
             // A real folder with mode 01777, sticky bit set: the shared trash is used.
             top.getChildFile (".Trash").createDirectory();
             ::chmod (top.getChildFile (".Trash").getFullPathName().toRawUTF8(), 01777);
         },
          true },
        { "not sticky", [] (const juce::File& top) {
             // Mode 0777 without the sticky bit: the shared trash is refused.
             top.getChildFile (".Trash").createDirectory();
             ::chmod (top.getChildFile (".Trash").getFullPathName().toRawUTF8(), 0777);
         },
          false },
        { "a link", [] (const juce::File& top) {
             top.getChildFile ("elsewhere").createDirectory();
             ::chmod (top.getChildFile ("elsewhere").getFullPathName().toRawUTF8(), 01777);
             // .Trash is a link to a sticky folder: still refused, and 589 checks no uid folder
             // appeared in the link's target.
             top.getChildFile ("elsewhere").createSymbolicLink (top.getChildFile (".Trash"), true);
         },
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        testenv::MountedDisk disk (base.getChildFile ("disk"));
        SKIP_UNLESS_MOUNTED (disk)

        c.prepare (disk.point);
        const auto preset = writeFile (disk.point, "Presets/p.R46Preset", "p");
        ASSERT_TRUE (platform::moveToTrash (disk.point.getChildFile ("Presets"), preset));

        // Shared means a uid folder inside .Trash; otherwise the disk's own .Trash-<uid>.
        const auto expected = c.shared ? disk.point.getChildFile (".Trash/" + uid) : ownTrashOf (disk.point);
        EXPECT_EQ (expected.getChildFile ("files/p.R46Preset").loadFileAsString(), "p");
        EXPECT_TRUE (expected.getChildFile ("info/p.R46Preset.trashinfo").existsAsFile());
        EXPECT_FALSE (disk.point.getChildFile ("elsewhere/" + uid).exists());
    }
}

TEST (TrashOnEveryDisk, APresetFolderThatIsALinkToAnotherDiskTrashesOnThatDisk)
{
    const auto base = freshFolder ("trash-linked");
    testenv::MountedDisk disk (base.getChildFile ("disk"));
    SKIP_UNLESS_MOUNTED (disk)

    const auto real = disk.point.getChildFile ("Kept");
    const auto preset = writeFile (real, "Pad.R46Preset", "pad");
    const auto presets = base.getChildFile ("Presets");
    // presets becomes a link to the folder on the mounted disk.
    ASSERT_TRUE (real.createSymbolicLink (presets, true));

    ASSERT_TRUE (platform::moveToTrash (presets, presets.getChildFile ("Pad.R46Preset")));

    const auto trash = ownTrashOf (disk.point);
    EXPECT_EQ (trash.getChildFile ("files/Pad.R46Preset").loadFileAsString(), "pad");
    // The record holds the real path on the disk, not the path through the link.
    EXPECT_EQ (decoded (recordOf (trash, "Pad.R46Preset")[1].fromFirstOccurrenceOf ("Path=", false, false)),
               preset.getFullPathName());
    // Only the preset moved; the link itself stays in place.
    EXPECT_TRUE (presets.isSymbolicLink());
}

TEST (TrashOnEveryDisk, NamesOfTheLongestLengthGoToTheTrashUnderShortenedUniqueNames)
{
    const auto folder = freshFolder ("trash-long");
    const auto trash = platform::trashFolder();
    trash.deleteRecursively();

    // 255 bytes: the most a name may have; the record's name would pass it.
    const auto longName = juce::String::repeatedString ("n", 255 - 10) + ".R46Preset";
    ASSERT_EQ (longName.getNumBytesAsUTF8(), 255u);
    // Written in place: a temporary name beside it would be too long.
    const auto first = folder.getChildFile (longName);
    const auto writeInPlace = [&first] (const char* text) {
        juce::FileOutputStream out (first);
        return out.openedOk() && out.writeText (text, false, false, nullptr);
    };

    ASSERT_TRUE (writeInPlace ("first"));
    ASSERT_TRUE (platform::moveToTrash (folder, first));
    // A second file of the same name, so the trash must pick a different stored name for it.
    ASSERT_TRUE (writeInPlace ("second"));
    ASSERT_TRUE (platform::moveToTrash (folder, first));

    const auto stored = trash.getChildFile ("files").findChildFiles (juce::File::findFiles, false);
    ASSERT_EQ (stored.size(), 2);
    juce::StringArray contents;

    for (const auto& file : stored)
    {
        // Each stored name, plus the 10 bytes of ".trashinfo", fits within 255.
        EXPECT_LE (file.getFileName().getNumBytesAsUTF8() + 10, 255u);
        contents.add (file.loadFileAsString());

        const auto record = recordOf (trash, file.getFileName());
        ASSERT_EQ (record.size(), 3);
        // Both records name the same original path, whatever names the files were stored under.
        EXPECT_EQ (decoded (record[1].fromFirstOccurrenceOf ("Path=", false, false)), first.getFullPathName());
    }

    // The listing order is not fixed, so the contents are sorted before comparing.
    contents.sort (false);
    EXPECT_EQ (contents, juce::StringArray ({ "first", "second" }));
}
