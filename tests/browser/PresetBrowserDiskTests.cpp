#include "support/FileFaults.h"
#include "support/MountedDisk.h"
#include "PresetBrowserFixture.h"

#include "platform/FileOperations.h"
#include "platform/Trash.h"

#include <unistd.h>

using namespace browsertest;
using platform::FileStep;

namespace
{
    // The browser over Set (A, B and Sub/C) and an empty Other, and a folder
    // outside the preset folder (a write or delete through a link would show there).
    struct DiskRig : BrowserRig
    {
        DiskRig()
        {
            a = preset ("Set/A", -10.0f);
            b = preset ("Set/B", -20.0f);
            preset ("Set/Sub/C", -30.0f);
            set = folder.getChildFile ("Set");
            other = folder.getChildFile ("Other");
            other.createDirectory();
            outside = freshFolder ("outside");
            writeFile (outside, "kept.R46Preset", "outside");
            writeFile (outside, "Sub/C.R46Preset", "outside C");
            open();
            show (set);
        }

        // The folder is moved aside (its content stays in the preset folder)
        // and a link to outside takes its name.
        void swapForLinkOut (const juce::File& swapped)
        {
            ASSERT_TRUE (swapped.moveFileTo (swapped.getSiblingFile (swapped.getFileName() + " moved")));
            ASSERT_TRUE (outside.createSymbolicLink (swapped, true));
        }

        juce::File a, b, set, other, outside;
    };
}

//==============================================================================
// Each operation passes its checks, then at the fault seam (after the checks,
// before the disk is touched) a folder it acts in becomes a link to outside.
TEST (PresetBrowserDisk, AFolderSwappedForALinkBetweenCheckAndActNeverLetsAnythingOutsideChange)
{
    const struct
    {
        const char* name;
        FileStep step;
        std::function<juce::File (DiskRig&)> swapped;
        std::function<void (DiskRig&)> act;
    } cases[] = {
        { "save as", FileStep::write, [] (DiskRig& rig) { return rig.set; },
          [] (DiskRig& rig) { rig.browser->saveAsPanel.onConfirm ("Through"); } },
        { "new folder", FileStep::write, [] (DiskRig& rig) { return rig.set; },
          [] (DiskRig& rig) {
              rig.browser->newFolderButton.onClick();
              rig.browser->renamePanel.setVisible (false);
          } },
        { "rename", FileStep::move, [] (DiskRig& rig) { return rig.set; },
          [] (DiskRig& rig) {
              rig.select (rig.b);
              rig.browser->renameButton.onClick();
              rig.browser->renamePanel.onConfirm ("Through");
          } },
        { "paste", FileStep::move, [] (DiskRig& rig) { return rig.other; },
          [] (DiskRig& rig) {
              rig.select (rig.a);
              rig.browser->cutSelected();
              rig.show (rig.other);
              rig.browser->pasteIntoCurrentFolder();
          } },
        { "drop", FileStep::move, [] (DiskRig& rig) { return rig.other; },
          [] (DiskRig& rig) {
              rig.browser->rebuildTree (rig.other);
              auto* item = MPresetManager::findItemForDir (rig.browser->tree.getRootItem(), rig.other);
              ASSERT_NE (item, nullptr);
              item->itemDropped (presetDrag (rig.a), 0);
          } },
        { "permanent delete", FileStep::remove, [] (DiskRig& rig) { return rig.set.getChildFile ("Sub"); },
          [] (DiskRig& rig) {
              rig.boxes.answer = true;
              rig.browser->presetList.deselectAllRows();
              rig.browser->deleteButton.onClick();
              rig.browser->deleteConfirmPanel.onConfirm();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DiskRig rig;
        const auto outsideBefore = contentsOf (rig.outside);
        const auto presetsBefore = contentsOf (rig.folder);
        const auto swapped = c.swapped (rig);
        bool swappedOnce = false;
        {
            testenv::FileFaults faults ([&] (FileStep step, const juce::File& item) {
                // The permanent delete finds no Trash.
                if (step == FileStep::trash)
                    return true;

                // The delete swaps Sub once it is inside it.
                if (step == c.step && ! swappedOnce
                    && (step != FileStep::remove || item.getFileName() == "C.R46Preset"))
                {
                    swappedOnce = true;
                    rig.swapForLinkOut (swapped);
                }

                return false;
            });
            c.act (rig);
        }

        ASSERT_TRUE (swappedOnce);
        EXPECT_EQ (contentsOf (rig.outside), outsideBefore);

        // Beside the delete the user said yes to, nothing inside is lost
        // either: the moved folder holds the rest.
        if (c.step != FileStep::remove)
        {
            EXPECT_TRUE (swapped.isSymbolicLink());
            juce::StringArray bytesBefore, bytesNow;

            for (const auto& [path, bytes] : presetsBefore)
                bytesBefore.add (bytes);

            for (const auto& [path, bytes] : contentsOf (rig.folder))
                if (bytesBefore.contains (bytes))
                    bytesNow.add (bytes);

            bytesBefore.sort (false);
            bytesNow.sort (false);
            EXPECT_EQ (bytesNow, bytesBefore);
        }
    }
}

//==============================================================================
TEST (PresetBrowserDisk, ADeleteOnAMountedDiskLandsInThatDisksTrash)
{
    const auto presets = statetest::freshPresetsFolder();
    testenv::MountedDisk disk (presets);
    SKIP_UNLESS_MOUNTED (disk)

    BrowserRig rig;
    const auto preset = rig.preset ("Set/Lead", -12.0f);
    rig.preset ("Set/Sub/Inner", -13.0f);
    rig.open();
    rig.browser->onFolderSelected (presets.getChildFile ("Set"));
    rig.browser->presetList.selectRow (rig.browser->listModel.indexOfFile (preset));
    rig.browser->deleteButton.onClick();
    rig.browser->deleteConfirmPanel.onConfirm();

    rig.browser->presetList.deselectAllRows();
    rig.browser->onFolderSelected (presets.getChildFile ("Set/Sub"));
    rig.browser->deleteButton.onClick();
    rig.browser->deleteConfirmPanel.onConfirm();

    const auto trash = disk.point.getChildFile (".Trash-" + juce::String ((int) ::getuid()));
    EXPECT_TRUE (trash.getChildFile ("files/Lead.R46Preset").existsAsFile());
    EXPECT_TRUE (trash.getChildFile ("info/Lead.R46Preset.trashinfo").existsAsFile());
    EXPECT_TRUE (trash.getChildFile ("files/Sub/Inner.R46Preset").existsAsFile());
    EXPECT_TRUE (trash.getChildFile ("info/Sub.trashinfo").existsAsFile());
    EXPECT_TRUE (rig.boxes.questions.empty());
    EXPECT_TRUE (rig.boxes.boxes.empty());
    rig.browser.reset();
}

//==============================================================================
// On a disk whose top folder nobody may write (made immutable), no Trash can
// be made: the browser asks, and only "Yes" deletes; a mount point inside a
// deleted folder stays with everything on it, and the box names it.
TEST (PresetBrowserDisk, WhereNoTrashCanBeMadeTheBrowserAsksAndAPermanentDeleteStopsAtOtherDisks)
{
    const auto presets = statetest::freshPresetsFolder();
    testenv::MountedDisk disk (presets, testenv::MountedDisk::Kind::ext4);
    SKIP_UNLESS_MOUNTED (disk)

    BrowserRig rig;
    const auto a = rig.preset ("Set/A", -10.0f);
    rig.preset ("Set/B", -20.0f);
    const auto set = presets.getChildFile ("Set");
    testenv::MountedDisk inner (set.getChildFile ("Inner"));
    ASSERT_TRUE (inner.mounted) << inner.reason;
    writeFile (inner.point, "other disk.R46Preset", "on the inner disk");

    if (std::system (("chattr +i " + presets.getFullPathName().quoted() + " 2>/dev/null").toRawUTF8()) != 0)
        GTEST_SKIP() << "the top folder could not be made immutable";

    rig.open();
    rig.browser->onFolderSelected (set);
    const auto before = contentsOf (set);

    // "No": every byte stays.
    rig.browser->presetList.selectRow (rig.browser->listModel.indexOfFile (a));
    rig.browser->deleteButton.onClick();
    rig.browser->deleteConfirmPanel.onConfirm();
    ASSERT_EQ (rig.boxes.questions.size(), 1u);
    EXPECT_EQ (rig.boxes.questions[0].first, "Delete Preset");
    EXPECT_EQ (rig.boxes.questions[0].second, "'A' cannot be moved to the Trash. Delete it permanently?");
    EXPECT_EQ (contentsOf (set), before);

    // "Yes" on the folder: all of it but the other disk, which the question
    // and the box name. A folder holding another disk is never trashed.
    rig.boxes.answer = true;
    rig.browser->presetList.deselectAllRows();
    rig.browser->onFolderSelected (set);
    rig.browser->deleteButton.onClick();
    rig.browser->deleteConfirmPanel.onConfirm();
    ASSERT_EQ (rig.boxes.questions.size(), 2u);
    EXPECT_EQ (rig.boxes.questions[1].first, "Delete Folder");
    EXPECT_TRUE (rig.boxes.questions[1].second.contains (inner.point.getFullPathName())) << rig.boxes.questions[1].second;
    EXPECT_TRUE (rig.boxes.questions[1].second.contains ("Nothing on that disk will be deleted")) << rig.boxes.questions[1].second;
    EXPECT_FALSE (a.exists());
    EXPECT_EQ (inner.point.getChildFile ("other disk.R46Preset").loadFileAsString(), "on the inner disk");
    ASSERT_EQ (rig.boxes.boxes.size(), 1u);
    EXPECT_EQ (rig.boxes.boxes[0].first, "Delete Folder");
    EXPECT_TRUE (rig.boxes.boxes[0].second.contains (inner.point.getFullPathName())) << rig.boxes.boxes[0].second;

    std::system (("chattr -i " + presets.getFullPathName().quoted()).toRawUTF8());
    rig.browser.reset();
}
