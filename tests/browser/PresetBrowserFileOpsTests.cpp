/*
 * Drives the preset browser's file operations as its buttons and inline panels do, by calling
 * onClick, onConfirm and onCancel directly. Each test then checks the disk, the message boxes
 * recorded in rig.boxes and the modified mark. The cases cover Save As naming, failed saves,
 * overwrite questions, the save dialog, renames including a case-only one, new folders, delete to
 * the trash, and cut and paste. They also cover saving through the system dialog under raw byte
 * names. A FileFaults object makes the listed file steps fail, or runs a hook at each step, only
 * while it is in scope.
 */
#include "support/FileFaults.h"
#include "PresetBrowserFixture.h"
#include "presets/PresetFormat.h"
#include "support/MessagePump.h"
#include "support/NameBytes.h"
#include "support/SaveDialogRecorder.h"
#include "support/SystemDialogStandIn.h"

#include "platform/DiskNames.h"
#include "platform/FolderListing.h"

#include "platform/Trash.h"
#include "presets/BrowserSettings.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    using Box = testenv::MessageBoxRecorder::Box;
    using Boxes = std::vector<Box>;

    // Every test starts from presets Set/A and Set/B, with the browser open and listing Set; a and
    // b hold their files.
    struct FileOpsRig : public browsertest::BrowserRig
    {
        FileOpsRig()
        {
            a = preset ("Set/A", -10.0f);
            b = preset ("Set/B", -20.0f);
            set = folder.getChildFile ("Set");
            open();
            show (set);
        }

        MPresetManager& browserRef() { return *browser; }

        // The modified mark lives in two places, the pRedDotState entry and the processor's redDot
        // flag. marked() is true only when both are set, so clearing either one counts as clearing
        // the mark.
        void markModified()
        {
            setEntry (Globals::pRedDotState, 1);
            processor->extraState.redDot.store (true);
        }

        bool marked() const { return processor->extraState.redDot.load() && entry (Globals::pRedDotState) == "1"; }

        juce::String bytes (const juce::File& file) const { return file.loadFileAsString(); }

        juce::File a, b, set;
    };

    // Joins every pRedDotState value in the saved file with commas, so "0" means exactly one entry
    // with value 0. A file that cannot be parsed gives "unreadable".
    juce::String writtenMark (const juce::File& file)
    {
        auto xml = statetest::presetXml (file);
        return xml != nullptr ? statetest::entryValues (*xml, Globals::pRedDotState).joinIntoString (",") : "unreadable";
    }
}

//==============================================================================
TEST (PresetBrowserFileOps, SaveAsTurnsTypedNamesIntoNewPresetsOrRefusesThem)
{
    FileOpsRig rig;
    auto& browser = rig.browserRef();
    // Written first so the later "New Preset" case clashes with it.
    browser.saveAsPanel.onConfirm ("New Preset");
    ASSERT_TRUE (rig.set.getChildFile ("New Preset.R46Preset").existsAsFile());

    // Spaces are trimmed, a slash is dropped ("a/b" becomes "ab"), and trailing dots are removed
    // ("x..." becomes "x"). Names made only of dots and spaces are refused. ".x" and "../x" both
    // reduce to "x", already written, so they get "(2)" and "(3)" with no space and stay in Set.
    // An inner dot is kept, and non-ASCII text is written as typed.
    const struct
    {
        const char* typed;
        const char* written; // empty: refused with "Please enter a name."
    } cases[] = {
        { "  Name  ", "Name.R46Preset" },
        { "a/b", "ab.R46Preset" },
        { "x...", "x.R46Preset" },
        { "..", "" },
        { " . ", "" },
        { "", "" },
        { ".x", "x(2).R46Preset" },
        { "../x", "x(3).R46Preset" },
        { "Bright.Mix", "Bright.Mix.R46Preset" },
        { "New Preset", "New Preset(2).R46Preset" },
        { "Grüße ✓", "Grüße ✓.R46Preset" },
    };

    for (const auto& c : cases)
    {
        rig.boxes.boxes.clear();
        // The mark is set before each attempt, so a refusal must keep it, and a save must clear it
        // both live and in the file written.
        rig.markModified();
        browser.saveAsPanel.onConfirm (browsertest::utf8 (c.typed));

        const juce::String written = browsertest::utf8 (c.written);

        if (written.isEmpty())
        {
            EXPECT_EQ (rig.boxes.boxes, (Boxes { { "Save Preset", "Please enter a name." } })) << c.typed;
            EXPECT_TRUE (rig.marked()) << c.typed;
            continue;
        }

        const auto file = rig.set.getChildFile (written);
        EXPECT_TRUE (file.existsAsFile()) << c.typed;
        EXPECT_TRUE (rig.boxes.boxes.empty()) << c.typed;
        EXPECT_EQ (writtenMark (file), "0") << c.typed;
        EXPECT_FALSE (rig.marked()) << c.typed;
        EXPECT_EQ (browser.currentPresetFile, file) << c.typed;
        EXPECT_EQ (browser.presetNameButton.getButtonText(), file.getFileNameWithoutExtension()) << c.typed;
    }

    EXPECT_FALSE (browser.closeButton.isVisible());
}

// Five failures in order, each giving one box from the list below. "Taken" is a folder's name,
// "Fresh" meets a write fault, and overwriting A fails under the same fault. Set is deleted before
// "Gone", and the last target folder lies above the preset root. The mark survives all of them and
// no file appears.
TEST (PresetBrowserFileOps, FailedSavesKeepTheOldBytesAndTheMark)
{
    FileOpsRig rig;
    auto& browser = rig.browserRef();
    const auto oldA = rig.bytes (rig.a);
    // A folder with the file's exact name makes writing "Taken.R46Preset" fail.
    rig.set.getChildFile ("Taken.R46Preset").createDirectory();
    rig.markModified();

    browser.saveAsPanel.onConfirm ("Taken");
    {
        testenv::FileFaults faults ({ platform::FileStep::write });
        browser.saveAsPanel.onConfirm ("Fresh");
        rig.select (rig.a);
        browser.saveButton.onClick();
        browser.saveConfirmPanel.onConfirm();
        // After a failed overwrite, the question stays up.
        EXPECT_TRUE (browser.saveConfirmPanel.isVisible());
    }
    EXPECT_EQ (rig.bytes (rig.a), oldA);

    rig.set.deleteRecursively();
    browser.saveAsPanel.onConfirm ("Gone");
    rig.show (rig.folder.getParentDirectory());
    browser.saveAsPanel.onConfirm ("Outside");

    EXPECT_EQ (rig.boxes.boxes, (Boxes { { "Save Preset", "Couldn't write the preset file." }, { "Save Preset", "Couldn't write the preset file." }, { "Error whilst saving", "Couldn't overwrite the selected preset!" }, { "Save Preset", "Destination folder is invalid." }, { "Save Preset", "Destination folder is invalid." } }));
    EXPECT_TRUE (rig.marked());
    EXPECT_FALSE (rig.folder.getParentDirectory().getChildFile ("Outside.R46Preset").exists());
    EXPECT_FALSE (rig.folder.getChildFile ("Set/Fresh.R46Preset").exists());
}

TEST (PresetBrowserFileOps, SaveAsksAboutTheSelectedPresetAndOverwritesOnlyThatOne)
{
    FileOpsRig rig;
    auto& browser = rig.browserRef();
    browser.setPMVisibility (true);

    // With nothing selected the panel only notifies, and confirming it just hides it.
    browser.saveButton.onClick();
    EXPECT_TRUE (browser.saveConfirmPanel.noticeOnly);
    EXPECT_EQ (browser.saveConfirmPanel.message, "Pick a preset to save!");
    browser.saveConfirmPanel.onConfirm();
    EXPECT_FALSE (browser.saveConfirmPanel.isVisible());

    const auto oldB = rig.bytes (rig.b);
    rig.select (rig.a);
    browser.saveButton.onClick();
    EXPECT_FALSE (browser.saveConfirmPanel.noticeOnly);
    EXPECT_EQ (browser.saveConfirmPanel.message, "Overwrite the preset 'A'?");

    // The threshold changes after the question, and the selection moves to B before confirming. A
    // is still the file written, holding -33, so the target is fixed when asked and the state is
    // read when confirmed.
    rig.setThreshold (-33.0f);
    rig.markModified();
    rig.select (rig.b);
    browser.saveConfirmPanel.onConfirm();

    EXPECT_EQ (rig.bytes (rig.b), oldB);

    // The file holds the state as set, parameter for parameter.
    const auto written = statetest::presetXml (rig.a);
    const auto live = statetest::stateXml (*rig.processor);
    ASSERT_NE (written, nullptr);
    EXPECT_FLOAT_EQ ((float) written->getChildByAttribute ("id", pThresholdSldr)->getDoubleAttribute ("value"), -33.0f);

    // Every PARAM of the live state must appear in the file with the same value string.
    for (auto* parameter : live->getChildWithTagNameIterator ("PARAM"))
    {
        auto* stored = written->getChildByAttribute ("id", parameter->getStringAttribute ("id"));
        ASSERT_NE (stored, nullptr) << parameter->getStringAttribute ("id");
        EXPECT_EQ (stored->getStringAttribute ("value"), parameter->getStringAttribute ("value")) << parameter->getStringAttribute ("id");
    }

    EXPECT_EQ (writtenMark (rig.a), "0");
    EXPECT_FALSE (rig.marked());
    EXPECT_EQ (browser.currentPresetFile, rig.a);
    EXPECT_EQ (browser.listModel.indexOfFile (rig.a), browser.presetList.getSelectedRow (0));
    EXPECT_FALSE (browser.closeButton.isVisible());

    // A preset removed since the question is not written again.
    rig.select (rig.a);
    browser.saveButton.onClick();
    rig.a.deleteFile();
    browser.saveConfirmPanel.onConfirm();
    EXPECT_FALSE (rig.a.exists());
}

// The recorder captures the dialog's title, pattern and start folder and answers for it. Here the
// dialog opens at the listed folder Set, and an empty answer saves nothing and leaves the
// last-state key empty.
TEST (PresetBrowserFileOps, TheSaveDialogForcesTheExtensionAndNeverReplacesUnasked)
{
    FileOpsRig rig;
    testenv::SaveDialogRecorder dialog;
    auto& browser = rig.browserRef();
    rig.select (rig.a);
    rig.a.deleteFile();
    rig.setThreshold (-42.0f);
    const auto nameBefore = browser.presetNameButton.getButtonText();

    browser.saveCurrentPreset();
    ASSERT_EQ (dialog.opened, 1);
    EXPECT_EQ (dialog.title, "Save Current Preset");
    EXPECT_EQ (dialog.pattern, "*.R46Preset");
    EXPECT_EQ (dialog.start, rig.set);

    dialog.answer (juce::File());
    EXPECT_EQ (browser.settingsFile->getValue (BrowserSettings::lastStateFileKey), "");

    const auto elsewhere = browsertest::freshFolder ("dialog-target");
    // A missing extension is added. "x.wav" has its extension replaced and, as x.R46Preset is
    // taken, is numbered "x(2)". "y.r46preset" is kept as chosen, since its extension differs only
    // in case. ".z" is written as "z.R46Preset", and choosing "x.R46Preset" itself writes over
    // that file.
    const struct
    {
        const char* chosen;
        const char* written;
    } cases[] = { { "x", "x.R46Preset" }, { "x.wav", "x(2).R46Preset" }, { "y.r46preset", "y.r46preset" }, { ".z", "z.R46Preset" }, { "x.R46Preset", "x.R46Preset" } };

    for (const auto& c : cases)
    {
        rig.markModified();
        browser.askUserToSavePreset();
        dialog.answer (elsewhere.getChildFile (c.chosen));

        const auto file = elsewhere.getChildFile (c.written);
        EXPECT_TRUE (file.existsAsFile()) << c.chosen;
        EXPECT_EQ (writtenMark (file), "0") << c.chosen;
        EXPECT_FALSE (rig.marked()) << c.chosen;
        // The setting keeps the path as chosen, not the file written, and the next dialog starts
        // there, as checked after the loop.
        EXPECT_EQ (browser.settingsFile->getValue (BrowserSettings::lastStateFileKey), elsewhere.getChildFile (c.chosen).getFullPathName());
    }

    EXPECT_EQ (dialog.start, elsewhere.getChildFile (".z"));
    EXPECT_EQ (juce::StringArray ({ "x(2).R46Preset", "x.R46Preset", "y.r46preset", "z.R46Preset" }), [&] {
        juce::StringArray names;
        // Symlinks are not followed, and names are sorted ignoring case so the result does not
        // depend on listing order.
        for (const auto& f : elsewhere.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
            names.add (f.getFileName());
        names.sort (true);
        return names;
    }());
    // Saving to a chosen file leaves the live state, the name button and the listed folder as they
    // were.
    EXPECT_FLOAT_EQ (rig.threshold(), -42.0f);
    EXPECT_EQ (browser.presetNameButton.getButtonText(), nameBefore);
    EXPECT_EQ (browser.listModel.currentFolder, rig.set);
    EXPECT_TRUE (rig.boxes.boxes.empty());
}

//==============================================================================
TEST (PresetBrowserFileOps, RenameRefusesClashesAndEmptyNamesAndRenamesWhatItNamed)
{
    // Each name is tried on A with the panel prefilled "A". "B" clashes, "" and "..." count as
    // empty, and "A" itself renames nothing and shows no box, so there are three boxes in all; the
    // panel closes every time.
    FileOpsRig rig;
    auto& browser = rig.browserRef();
    const auto oldA = rig.bytes (rig.a);
    const auto oldB = rig.bytes (rig.b);

    for (const auto* typed : { "B", "", "...", "A" })
    {
        rig.select (rig.a);
        browser.renameButton.onClick();
        ASSERT_TRUE (browser.renamePanel.isVisible());
        EXPECT_EQ (browser.renamePanel.nameEditor().getText(), "A");
        browser.renamePanel.onConfirm (typed);
        EXPECT_FALSE (browser.renamePanel.isVisible());
    }

    EXPECT_EQ (rig.boxes.boxes, (Boxes { { "Rename Preset", "A file with that name already exists." }, { "Rename Preset", "Please enter a name." }, { "Rename Preset", "Please enter a name." } }));
    EXPECT_EQ (rig.bytes (rig.a), oldA);
    EXPECT_EQ (rig.bytes (rig.b), oldB);

    rig.select (rig.a);
    browser.renameButton.onClick();
    // The selection moves to B after the panel opens, yet A is the one renamed. The inner dot in
    // "new.name" stays and the extension is added.
    rig.select (rig.b);
    browser.renamePanel.onConfirm ("new.name");
    EXPECT_EQ (rig.bytes (rig.set.getChildFile ("new.name.R46Preset")), oldA);
    EXPECT_EQ (rig.bytes (rig.b), oldB);
    EXPECT_EQ (browser.presetList.getSelectedRow (0), browser.listModel.indexOfFile (rig.set.getChildFile ("new.name.R46Preset")));

    // Only the letter case changes. A volume that ignores case reports the new
    // spelling as the item itself: a hard link stands in for that here, and
    // goes once the item has left its name, as the other spelling would.
    const auto lower = rig.set.getChildFile ("b.R46Preset");
    ASSERT_EQ (::link (rig.b.getFullPathName().toRawUTF8(), lower.getFullPathName().toRawUTF8()), 0);
    juce::StringArray renamed;
    {
        // Records every rename step; when the temporary name appears, the lower-case link is
        // removed before the second rename.
        testenv::FileFaults faults ([&] (platform::FileStep step, const juce::File& item) {
            if (step == platform::FileStep::rename)
            {
                renamed.add (item.getFileName());

                if (platform::isTemporaryName (item.getFileName()))
                    lower.deleteFile();
            }

            return false;
        });
        rig.select (rig.b);
        browser.renameButton.onClick();
        browser.renamePanel.onConfirm ("b");
    }
    // The case change takes two renames, B to a temporary name and that name to b. Afterwards b
    // holds B's bytes, B is gone, and no file whose name starts with a dot is left in Set.
    ASSERT_EQ (renamed.size(), 2);
    EXPECT_EQ (renamed[0], "B.R46Preset");
    EXPECT_TRUE (platform::isTemporaryName (renamed[1]));
    EXPECT_EQ (rig.bytes (lower), oldB);
    EXPECT_FALSE (rig.b.exists());
    EXPECT_EQ (rig.set.findChildFiles (juce::File::findFiles, false, ".*").size(), 0);

    rig.show (rig.folder);
    // The Default preset gets a notice instead of the rename panel.
    rig.select (rig.folder.getChildFile ("Default.R46Preset"));
    browser.renameButton.onClick();
    EXPECT_TRUE (browser.renameNoticePanel.isVisible());
    EXPECT_EQ (browser.renameNoticePanel.message, "Cannot rename the Default Preset!");
    EXPECT_FALSE (browser.renamePanel.isVisible());
    browser.renameNoticePanel.onConfirm();
    EXPECT_FALSE (browser.renameNoticePanel.isVisible());

    // The preset root itself has no name to change.
    browser.presetList.deselectAllRows();
    browser.renameButton.onClick();
    EXPECT_FALSE (browser.renamePanel.isVisible());
}

// A is a favourite and is loaded, then it is renamed and its folder is renamed too. The
// pPresetName entry must follow, as the path below the preset root without extension ("Set/Lead",
// then "Kit/Lead"). So must the current file, the name button and the favourite.
TEST (PresetBrowserFileOps, TheCurrentPresetAndFavouritesFollowRenamesAndMoves)
{
    FileOpsRig rig;
    auto& browser = rig.browserRef();
    browser.listModel.setFavorite (rig.a);
    ASSERT_TRUE (browser.loadPresetIntoProcessor (rig.a));

    rig.select (rig.a);
    browser.renameButton.onClick();
    browser.renamePanel.onConfirm ("Lead");
    const auto lead = rig.set.getChildFile ("Lead.R46Preset");
    EXPECT_EQ (rig.entry (Globals::pPresetName), "Set/Lead");
    EXPECT_EQ (browser.currentPresetFile, lead);
    EXPECT_EQ (browser.presetNameButton.getButtonText(), "Lead");
    EXPECT_TRUE (browser.listModel.favorites.contains (lead.getFullPathName()));

    browser.presetList.deselectAllRows();
    // With no row selected, the rename applies to the listed folder, prefilled "Set", and the
    // listing follows it to Kit.
    browser.renameButton.onClick();
    EXPECT_EQ (browser.renamePanel.nameEditor().getText(), "Set");
    browser.renamePanel.onConfirm ("Kit");
    const auto moved = rig.folder.getChildFile ("Kit/Lead.R46Preset");
    EXPECT_TRUE (moved.existsAsFile());
    EXPECT_EQ (browser.listModel.currentFolder, rig.folder.getChildFile ("Kit"));
    EXPECT_EQ (rig.entry (Globals::pPresetName), "Kit/Lead");
    EXPECT_EQ (browser.currentPresetFile, moved);

    // Read back from the settings file, so the renamed favourite must be saved and not only held
    // in memory.
    EXPECT_TRUE (BrowserSettings::readFavorites (*browser.settingsFile).contains (moved.getFullPathName()));
}

//==============================================================================
TEST (PresetBrowserFileOps, NewFoldersAreNumberedOpenedForRenamingAndMadeWhereTheListPoints)
{
    // "New Folder" and "New Folder (3)" exist, so the first free name is "New Folder (2)", the
    // lowest gap. The browser lists each new folder and starts renaming it under that name, and
    // cancelling keeps the folder.
    FileOpsRig rig;
    auto& browser = rig.browserRef();
    rig.set.getChildFile ("New Folder").createDirectory();
    rig.set.getChildFile ("New Folder (3)").createDirectory();

    browser.newFolderButton.onClick();
    EXPECT_TRUE (rig.set.getChildFile ("New Folder (2)").isDirectory());
    EXPECT_EQ (browser.listModel.currentFolder, rig.set.getChildFile ("New Folder (2)"));
    EXPECT_TRUE (browser.renamePanel.isVisible());
    EXPECT_EQ (browser.renamePanel.nameEditor().getText(), "New Folder (2)");
    browser.renamePanel.onCancel();

    // The browser is still listing New Folder (2), so the next folder is made inside it.
    browser.newFolderButton.onClick();
    EXPECT_TRUE (rig.set.getChildFile ("New Folder (2)/New Folder").isDirectory());
    browser.renamePanel.onCancel();

    // With (2) and (3) now taken in Set, the next free number is (4).
    rig.show (rig.set);
    browser.newFolderButton.onClick();
    browser.renamePanel.onCancel();
    rig.show (rig.set);
    browser.newFolderButton.onClick();
    EXPECT_TRUE (rig.set.getChildFile ("New Folder (4)").isDirectory());
    browser.renamePanel.onCancel();

    // A listed folder that does not exist is created along with the new folder inside it.
    rig.show (rig.set.getChildFile ("Gone"));
    browser.newFolderButton.onClick();
    EXPECT_TRUE (rig.set.getChildFile ("Gone/New Folder").isDirectory());
}

TEST (PresetBrowserFileOps, DeleteTrashesWhatTheQuestionNamedAndNeverTheDefault)
{
    FileOpsRig rig;
    auto& browser = rig.browserRef();
    // The trash is emptied first, so its files and info entries come only from this test.
    const auto trash = platform::trashFolder();
    trash.deleteRecursively();

    rig.select (rig.a);
    browser.deleteButton.onClick();
    EXPECT_EQ (browser.deleteConfirmPanel.message, "Delete preset 'A'?");
    // The selection moves to B before confirming, but A, named in the question, is the one
    // trashed, and the list is left with no row selected.
    rig.select (rig.b);
    browser.deleteConfirmPanel.onConfirm();
    EXPECT_FALSE (rig.a.exists());
    EXPECT_TRUE (rig.b.existsAsFile());
    EXPECT_TRUE (trash.getChildFile ("files/A.R46Preset").existsAsFile());
    EXPECT_TRUE (trash.getChildFile ("info/A.R46Preset.trashinfo").existsAsFile());
    EXPECT_EQ (browser.presetList.getSelectedRow (0), -1);

    {
        // Both moving to the trash and removing fail, so B stays.
        testenv::FileFaults faults ({ platform::FileStep::trash, platform::FileStep::remove });
        rig.select (rig.b);
        browser.deleteButton.onClick();
        browser.deleteConfirmPanel.onConfirm();
        EXPECT_TRUE (rig.b.existsAsFile());
    }

    rig.show (rig.folder);
    const auto defaultPreset = rig.folder.getChildFile ("Default.R46Preset");
    const auto lowerDefault = rig.folder.getChildFile ("default.R46Preset");
    // Default renamed to lower case is still refused, so the check ignores letter case.
    defaultPreset.moveFileTo (lowerDefault);
    rig.show (rig.folder);
    rig.select (lowerDefault);
    browser.deleteButton.onClick();
    EXPECT_TRUE (browser.deleteConfirmPanel.noticeOnly);
    EXPECT_EQ (browser.deleteConfirmPanel.message, "Cannot delete the Default Preset!");
    browser.deleteConfirmPanel.onConfirm();
    EXPECT_TRUE (lowerDefault.existsAsFile());

    browser.presetList.deselectAllRows();
    browser.deleteButton.onClick();
    EXPECT_FALSE (browser.deleteConfirmPanel.isVisible());

    rig.show (rig.set);
    // With no row selected in Set, the question names the folder. The whole folder goes to the
    // trash and the listing moves up to the root.
    browser.deleteButton.onClick();
    EXPECT_EQ (browser.deleteConfirmPanel.message, "Delete folder 'Set'?");
    browser.deleteConfirmPanel.onConfirm();
    EXPECT_FALSE (rig.set.exists());
    EXPECT_TRUE (trash.getChildFile ("files/Set/B.R46Preset").existsAsFile());
    EXPECT_EQ (browser.listModel.currentFolder, rig.folder);
}

//==============================================================================
TEST (PresetBrowserFileOps, CutAndPasteCheckEverythingBeforeMoving)
{
    // Eight refusals, matched in order by the box list at the end. They are a cut of the root, a
    // paste into the same folder, a name already there, a missing folder, and one above the preset
    // root. Then come a failed move, a folder pasted into its own subfolder, and a cut item
    // deleted before pasting.
    FileOpsRig rig;
    auto& browser = rig.browserRef();
    const auto other = rig.folder.getChildFile ("Other");
    other.createDirectory();
    rig.preset ("Other/B", -1.0f);
    const auto otherB = rig.bytes (other.getChildFile ("B.R46Preset"));

    // Nothing has been cut yet, so paste does nothing and shows no box.
    browser.pasteIntoCurrentFolder();
    EXPECT_TRUE (rig.boxes.boxes.empty());

    rig.show (rig.folder);
    browser.presetList.deselectAllRows();
    browser.cutSelected();

    rig.show (rig.set);
    rig.select (rig.b);
    browser.cutSelected();
    EXPECT_TRUE (browser.hasCutItem);
    EXPECT_TRUE (browser.pasteButton.isEnabled());
    browser.pasteIntoCurrentFolder();
    rig.show (other);
    // Other already holds a B, so its bytes and the original B both stay.
    browser.pasteIntoCurrentFolder();
    EXPECT_EQ (rig.bytes (other.getChildFile ("B.R46Preset")), otherB);
    EXPECT_TRUE (rig.b.existsAsFile());

    rig.show (rig.set.getChildFile ("Gone"));
    browser.pasteIntoCurrentFolder();
    rig.show (rig.folder.getParentDirectory());
    browser.pasteIntoCurrentFolder();

    rig.show (rig.set);
    rig.select (rig.a);
    browser.cutSelected();
    {
        // The paste fails under the move fault but keeps the cut. The paste after the block then
        // moves A into Other, clears the cut, disables the paste button and selects A in its new
        // place.
        testenv::FileFaults faults ({ platform::FileStep::move });
        rig.show (other);
        browser.pasteIntoCurrentFolder();
    }
    browser.pasteIntoCurrentFolder();
    EXPECT_TRUE (other.getChildFile ("A.R46Preset").existsAsFile());
    EXPECT_FALSE (rig.a.exists());
    EXPECT_FALSE (browser.hasCutItem);
    EXPECT_FALSE (browser.pasteButton.isEnabled());
    EXPECT_EQ (browser.presetList.getSelectedRow (0), browser.listModel.indexOfFile (other.getChildFile ("A.R46Preset")));

    browser.presetList.deselectAllRows();
    // With no row selected in Other, the folder itself is cut. Pasting it into its own Inner is
    // refused; pasting it into Set moves it there with A.
    browser.cutSelected();
    rig.show (other.getChildFile ("Inner"));
    other.getChildFile ("Inner").createDirectory();
    rig.show (other.getChildFile ("Inner"));
    browser.pasteIntoCurrentFolder();
    rig.show (rig.set);
    browser.pasteIntoCurrentFolder();
    EXPECT_TRUE (rig.set.getChildFile ("Other/A.R46Preset").existsAsFile());
    EXPECT_EQ (browser.listModel.currentFolder, rig.set);

    rig.show (rig.set);
    rig.select (rig.b);
    browser.cutSelected();
    // The cut file is deleted before pasting, so the paste is refused and the cut is dropped.
    rig.b.deleteFile();
    browser.pasteIntoCurrentFolder();
    EXPECT_FALSE (browser.hasCutItem);

    EXPECT_EQ (rig.boxes.boxes, (Boxes { { "Cut Folder", "Cannot cut the main preset folder." }, { "Paste", "That preset is already in this folder." }, { "Paste Preset", "An item with the same name already exists here." }, { "Paste", "Destination is not a folder." }, { "Paste", "Destination is not a folder." }, { "Paste Preset", "Move failed. Check permissions or disk." }, { "Paste Folder", "Cannot paste a folder into itself or its subfolder." }, { "Paste", "The item you cut no longer exists." } }));
}

// The system dialog's printed answer is set through program.answer. The folder's name is raw bytes
// from namebytes::repeated, made with mkdir so those exact bytes are on disk, and the chosen file
// name is raw bytes as well. The save must land at those bytes with the extension added.
TEST (PresetBrowserFileOps, ThroughTheSystemsDialogAPresetSavesInAFolderNamedByNoTextUnderItsExactBytes)
{
    FileOpsRig rig;
    testenv::SystemDialogStandIn program;
    auto& browser = rig.browserRef();
    const auto elsewhere = browsertest::freshFolder ("dialog-bytes");
    const auto folderBytes = namebytes::pathOf (elsewhere, namebytes::repeated ("\xc1\xbf", 60));
    ASSERT_EQ (::mkdir (folderBytes.c_str(), 0755), 0);

    const auto chosen = folderBytes + "/caf\xe9";
    program.answer (chosen + "\n");
    rig.setThreshold (-42.0f);
    browser.askUserToSavePreset();

    const auto written = chosen + ".R46Preset";
    // The save finishes asynchronously, so the test waits until the written file has content.
    ASSERT_TRUE (testpump::until ([&] { return namebytes::contentAt (written).getSize() > 0; }));
    // platform::textOfDiskBytes turns the bytes into text for a juce::File, so listing through it
    // must reach the same folder and find its one file.
    const auto hostileFolder = juce::File (platform::textOfDiskBytes (folderBytes));
    EXPECT_EQ (platform::listFolder (hostileFolder).files.size(), 1);
    EXPECT_EQ (BrowserSettings::readLastStateFile (*browser.settingsFile), platform::textOfDiskBytes (chosen));
    EXPECT_EQ (BrowserSettings::readLastStateFile (*BrowserSettings::open()), platform::textOfDiskBytes (chosen)) << "as read from the disk";
    EXPECT_TRUE (rig.boxes.boxes.empty());

    // The next dialog starts at the choice, by its bytes; cancelling it writes nothing.
    ::unlink (program.folder.getChildFile ("args").getFullPathName().toRawUTF8());
    // The args file was removed first, so arguments() reflects only this run; an empty answer
    // saves nothing.
    program.answer ("", 1);
    browser.askUserToSavePreset();
    ASSERT_TRUE (testpump::until ([&] { return program.arguments().size() == 6; }));
    // The last argument carries the previous choice's bytes, without the added extension.
    EXPECT_EQ (program.arguments().back(), "--filename=" + chosen);

    // A folder that is not there: the save is refused and said so, nothing is made.
    program.answer (folderBytes + "/gone\x80/x\n");
    // The chosen folder does not exist, so one box appears, and afterwards the listing still shows
    // one file and no folder.
    browser.askUserToSavePreset();
    ASSERT_TRUE (testpump::until ([&] { return ! rig.boxes.boxes.empty(); }));
    EXPECT_EQ (rig.boxes.boxes, (Boxes { { "Error whilst saving", "Couldn't write to the specified file!" } }));
    EXPECT_EQ (platform::listFolder (hostileFolder).files.size(), 1);
    EXPECT_TRUE (platform::listFolder (hostileFolder).folders.isEmpty());

    // Removes the test folder permanently and checks that this worked.
    EXPECT_TRUE (platform::deletePermanently (elsewhere));
}
