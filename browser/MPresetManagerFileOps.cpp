/*
 * Wires the operation buttons to their inline panels and carries out save, save as, rename, new
 * folder and delete. A click checks the selection, records the item in namedForSave,
 * namedForDelete or namedForRename, and opens a question or name panel. Confirming acts on that
 * recorded item, which is cleared or exchanged away, not on whatever is selected by then. The disk
 * work is left to PresetSaving, PresetRenaming, PresetRemoval and PresetOperations, and each
 * outcome either refreshes the list, tree and current preset or warns through warnAsync.
 * presetOrFolderMoved keeps the favourites and the current preset's name pointing at items after a
 * rename.
 */
#include "browser/MPresetManager.h"

#include "presets/BrowserSettings.h"

#include "platform/MessageBox.h"
#include "presets/PresetFormat.h"
#include "processor/CurrentPreset.h"
#include "presets/PresetListing.h"
#include "presets/PresetNames.h"
#include "presets/PresetOperations.h"
#include "presets/PresetRemoval.h"
#include "presets/PresetRenaming.h"
#include "presets/PresetSaving.h"
#include "processor/PluginProcessor.h"
#include "platform/UntrustedFile.h"
#include "platform/DiskNames.h"

// The operation buttons and their inline panels: save, save as, rename, new
// folder and delete. Every question acts on the item it named when it opened.

void MPresetManager::wireFileOperations()
{
    // A cancelled panel closes (unless disabled); the name panel of "Save as"
    // only repaints, the others lay the browser out again.
    const auto closer = [this] (juce::Component& panel, bool relayout) {
        // The panel is captured by reference; every panel passed in is a member, so it lives as
        // long as the manager. A disabled panel stays shown but is still laid out or repainted.
        return [this, &panel, relayout] {
            if (panel.isEnabled())
                panel.setVisible (false);

            if (relayout)
                resized();
            else
                repaint();
        };
    };

    saveButton.onClick = [this] { onSaveClicked(); };
    saveConfirmPanel.onConfirm = [this] { onSaveConfirmed(); };
    saveConfirmPanel.onCancel = closer (saveConfirmPanel, true);

    saveAsButton.onClick = [this] { onSaveAsClicked(); };
    saveAsPanel.onConfirm = [this] (juce::String name) { saveAs (name); };
    saveAsPanel.onCancel = closer (saveAsPanel, false);

    renameButton.onClick = [this] { onRenameClicked(); };
    renamePanel.onConfirm = [this] (juce::String name) { rename (name); };
    renamePanel.onCancel = closer (renamePanel, true);
    // Both buttons of the rename notice close the notice together with the name panel behind it.
    renameNoticePanel.onConfirm = renameNoticePanel.onCancel = [this] {
        renamePanel.setVisible (false);
        renameNoticePanel.setVisible (false);
    };

    newFolderButton.onClick = [this] { onNewFolderClicked(); };
    deleteButton.onClick = [this] { onDeleteClicked(); };
    deleteConfirmPanel.onConfirm = [this] { onDeleteConfirmed(); };
    deleteConfirmPanel.onCancel = closer (deleteConfirmPanel, true);
}

juce::String MPresetManager::makeLegalName (const juce::String& typed)
{
    return PresetNames::makeLegalName (typed);
}

void MPresetManager::showQuestion (WarningInlinePanel& panel, const juce::String& message, bool noticeOnly)
{
    // noticeOnly is set before resized, so the laid-out buttons match the kind of panel, with one
    // check mark for a notice.
    panel.noticeOnly = noticeOnly;
    panel.message = message;
    panel.resized();
    panel.setVisible (true);
    panel.repaint();
}

//==============================================================================
void MPresetManager::onSaveClicked()
{
    if (presetList.getSelectedRow (0) < 0)
    {
        // Clearing namedForSave makes onSaveConfirmed find no regular file, so confirming this
        // notice just closes it.
        namedForSave = juce::File();
        showQuestion (saveConfirmPanel, "Pick a preset to save!", true);
        return;
    }

    namedForSave = selectedRowFile();

    // A favourite from outside the preset folder is listed, never written.
    if (platform::isRegularFile (namedForSave) && ! isOurs (namedForSave))
    {
        namedForSave = juce::File();
        warnAsync (TRANS ("Error whilst saving"), TRANS ("Couldn't overwrite the selected preset!"));
        return;
    }

    // A selected row whose file has gone also reaches this question; confirming it then writes
    // nothing and closes the panel.
    showQuestion (saveConfirmPanel, "Overwrite the preset '" + platform::shown (namedForSave.getFileNameWithoutExtension()) + "'?", false);
}

void MPresetManager::onSaveConfirmed()
{
    // The item named when the question opened is used, even if the selection has changed since.
    const auto preset = namedForSave;

    // A notice, or a preset gone since the question: nothing to write.
    if (! platform::isRegularFile (preset))
    {
        namedForSave = juce::File();
        saveConfirmPanel.setVisible (false);
        return;
    }

    // Success closes the browser; a failure keeps the question open to try again.
    if (overwritePreset (preset))
        namedForSave = juce::File();
}

void MPresetManager::onSaveAsClicked()
{
    // The button toggles the panel: a second click hides it and lays the browser out again.
    if (saveAsPanel.isVisible())
    {
        saveAsPanel.setVisible (false);
        resized();
        return;
    }

    // Each opening starts from the same text, all selected, so typing replaces it; focus is given
    // only after the panel is shown.
    saveAsPanel.nameEditor().setText ("New Preset", juce::dontSendNotification);
    saveAsPanel.nameEditor().selectAll();
    saveAsPanel.setVisible (true);
    saveAsPanel.nameEditor().grabKeyboardFocus();
}

void MPresetManager::saveAs (const juce::String& typedName)
{
    // The folder is read when the name is confirmed, so it is the folder listed at that moment.
    const auto folder = listModel.currentFolder;
    const auto saved = PresetSaving::saveAs (presetsRoot, folder, typedName, stateToWrite());

    switch (saved.outcome)
    {
        case PresetSaving::Outcome::invalidDestination:
            return warnAsync ("Save Preset", "Destination folder is invalid.");
        case PresetSaving::Outcome::emptyName:
            return warnAsync ("Save Preset", "Please enter a name.");
        case PresetSaving::Outcome::writeFailed:
            return warnAsync ("Save Preset", "Couldn't write the preset file.");
        case PresetSaving::Outcome::saved:
            break;
    }

    clearRedDot();
    listAndSelect (folder, saved.file);
    saveToState (saved.file);
    setPMVisibility (false);

    // As in the cancel handler, a disabled panel stays shown.
    if (saveAsPanel.isEnabled())
        saveAsPanel.setVisible (false);

    resized();
}

//==============================================================================
void MPresetManager::onRenameClicked()
{
    // With no row selected, the listed folder is renamed instead.
    if (presetList.getSelectedRow (0) < 0)
        return beginRenameSelectedFile();

    const auto preset = selectedRowFile();

    if (! platform::isRegularFile (preset))
        return;

    if (PresetListing::isDefaultName (preset))
        return showQuestion (renameNoticePanel, "Cannot rename the Default Preset!", true);

    // The notice panel goes back to two buttons before a real rename begins.
    renameNoticePanel.noticeOnly = false;
    renameNoticePanel.resized();
    beginRenameSelectedFile();
}

void MPresetManager::beginRenameSelectedFile()
{
    juce::File item;
    juce::String name;

    // The item is either the selected preset, which must exist and be ours, or the listed folder,
    // which must exist, be ours and not be the preset root; anything else opens nothing.
    if (presetList.getSelectedRow (0) >= 0)
    {
        item = selectedRowFile();

        if (! platform::isRegularFile (item) || ! isOurs (item))
            return;

        name = platform::shown (item.getFileNameWithoutExtension());
    }
    else
    {
        item = listModel.currentFolder;

        if (isPresetsRoot (item) || ! isOurs (item) || ! platform::isFolder (item))
            return;

        name = platform::shown (item.getFileName());
    }

    // The panel toggles: when it is already shown it hides, and namedForRename and the field keep
    // their old values.
    const bool wasVisible = renamePanel.isVisible();

    if (! wasVisible)
    {
        namedForRename = item;
        renamePanel.nameEditor().setText (name, juce::dontSendNotification);
        renamePanel.nameEditor().selectAll();
        renamePanel.setVisible (true);
        renamePanel.nameEditor().grabKeyboardFocus();
    }

    renamePanel.setVisible (! wasVisible);
    resized();
}

void MPresetManager::rename (const juce::String& typedName)
{
    // Exchanging clears the record, so a second confirm finds an empty File; the typed name is
    // made legal before it reaches PresetRenaming.
    const auto item = std::exchange (namedForRename, juce::File());
    const auto renamed = PresetRenaming::rename (presetsRoot, item, makeLegalName (typedName));
    const juce::String title (renamed.isFolder ? "Rename Folder" : "Rename Preset");

    switch (renamed.outcome)
    {
        case PresetRenaming::Outcome::renamed:
            if (renamed.isFolder)
                folderRenamed (item, renamed.target);
            else
                presetRenamed (item, renamed.target);
            break;
        case PresetRenaming::Outcome::emptyName:
            warnAsync (title, "Please enter a name.");
            break;
        case PresetRenaming::Outcome::nameTaken:
            warnAsync (title, renamed.isFolder ? "A folder with that name already exists."
                                               : "A file with that name already exists.");
            break;
        case PresetRenaming::Outcome::failed:
            warnAsync (title, renamed.isFolder ? "Could not rename folder." : "Could not rename preset.");
            break;
        case PresetRenaming::Outcome::unchanged:
        case PresetRenaming::Outcome::refused:
            break;
    }

    // The panel closes whatever the outcome, so after a refused name the user must open it and
    // type again.
    renamePanel.setVisible (false);
}

void MPresetManager::presetRenamed (const juce::File& preset, const juce::File& target)
{
    presetOrFolderMoved (preset, target);

    // In favourites mode the model re-reads the favourites, which presetOrFolderMoved has just
    // rewritten; otherwise the folder is listed again. In both cases the renamed file is selected
    // if it is listed.
    if (listModel.favoritesMode)
    {
        listModel.setFavoritesMode (true);
    }
    else
    {
        listModel.setDirectory (listModel.currentFolder);
        presetList.updateContent();
        repaint();
    }

    const int row = listModel.indexOfFile (target);

    if (row >= 0)
        presetList.selectRow (row);
}

void MPresetManager::folderRenamed (const juce::File& folder, const juce::File& target)
{
    presetOrFolderMoved (folder, target);
    // The renamed folder becomes the listed folder and the tree is rebuilt around it.
    showFolder (target);
}

//==============================================================================
void MPresetManager::onNewFolderClicked()
{
    const auto base = listModel.currentFolder;

    // A new folder is made only inside the preset folder.
    if (! mayWriteInto (base))
        return;

    const auto created = PresetOperations::makeNewFolder (presetsRoot, base);

    // An empty path means no folder was made, and the list stays as it was.
    if (created.getFullPathName().isNotEmpty())
    {
        showFolder (created);

        if (onFolderSelected)
            onFolderSelected (created);
    }

    // When the folder was made it is now listed, so with no row selected the name panel opens on
    // it.
    beginRenameSelectedFile();
}

void MPresetManager::onDeleteClicked()
{
    // The choice of item matches renaming: the selected preset, or else the listed folder.
    if (presetList.getSelectedRow (0) >= 0)
    {
        const auto preset = selectedRowFile();

        if (! platform::isRegularFile (preset) || ! isOurs (preset))
            return;

        if (PresetListing::isDefaultName (preset))
        {
            namedForDelete = juce::File();
            return showQuestion (deleteConfirmPanel, "Cannot delete the Default Preset!", true);
        }

        namedForDelete = preset;
        return showQuestion (deleteConfirmPanel, "Delete preset '" + platform::shown (preset.getFileNameWithoutExtension()) + "'?", false);
    }

    const auto folder = listModel.currentFolder;

    if (isPresetsRoot (folder) || ! isOurs (folder) || ! platform::isFolder (folder))
        return;

    namedForDelete = folder;
    showQuestion (deleteConfirmPanel, "Delete folder '" + platform::shown (folder.getFileName()) + "'?", false);
}

void MPresetManager::onDeleteConfirmed()
{
    // The record is taken and the question closed before any disk work, so a second confirm finds
    // nothing to delete.
    const auto item = std::exchange (namedForDelete, juce::File());
    deleteConfirmPanel.setVisible (false);

    const auto kind = PresetRemoval::kindOf (presetsRoot, item);

    // An item that PresetRemoval no longer accepts is left alone without a message.
    if (kind == PresetRemoval::Kind::none)
        return;

    const bool isPreset = kind == PresetRemoval::Kind::preset;

    // A folder that is, or holds, another disk is never trashed: the move
    // would carry that disk into the Trash.
    const auto otherDisks = isPreset ? juce::Array<juce::File>() : PresetRemoval::otherDisksIn (presetsRoot, item);

    // The Trash is tried first, and only for presets or for folders with no other disk in them;
    // success refreshes with an empty outcome.
    if (otherDisks.isEmpty() && PresetRemoval::moveToTrash (presetsRoot, item))
        return showAfterDelete (item, isPreset, {});

    // No Trash takes it (a disk without one that we may make): gone for good
    // only when the user says so, told what will and will not go.
    const auto title = isPreset ? juce::String ("Delete Preset") : juce::String ("Delete Folder");
    const auto name = platform::shown (isPreset ? item.getFileNameWithoutExtension() : item.getFileName());
    // The question answers later, so the callback copies the item, title and name and checks the
    // SafePointer before touching the browser.
    juce::Component::SafePointer<MPresetManager> safeThis (this);

    platform::askQuestion (title, PresetRemoval::permanentDeleteQuestion (name, otherDisks),
                           [safeThis, item, isPreset, title, name] (bool yes) {
                               if (safeThis == nullptr || ! yes)
                                   return;

                               // After a permanent delete the view is refreshed first, and then
                               // the user is told what was removed and what stayed.
                               const auto outcome = PresetRemoval::deleteForGood (safeThis->presetsRoot, item);
                               safeThis->showAfterDelete (item, isPreset, outcome);
                               safeThis->warnAsync (title, PresetRemoval::permanentDeleteReport (name, outcome));
                           });
}

void MPresetManager::showAfterDelete (const juce::File& item, bool isPreset, const platform::DeleteOutcome& outcome)
{
    if (isPreset)
    {
        // A deleted preset leaves the folder listed, with no row selected.
        listModel.setDirectory (listModel.currentFolder);
        presetList.updateContent();
        presetList.deselectAllRows();
        return;
    }

    // What could not be removed is still there: show what is left.
    if (outcome.removedSome || ! outcome.stayed.isEmpty())
        showFolder (item);
    else if (! platform::existsOnDisk (item))
        showFolder (item.getParentDirectory());
}

//==============================================================================
void MPresetManager::presetOrFolderMoved (const juce::File& from, const juce::File& to)
{
    // Only absolute favourite paths are rewritten; a path that movedLocation leaves empty is not
    // affected by the move and stays unchanged.
    const auto follow = [&from, &to] (juce::StringArray& favorites) {
        for (auto& path : favorites)
        {
            if (! juce::File::isAbsolutePath (path))
                continue;

            const auto moved = PresetOperations::movedLocation (juce::File (path), from, to);

            if (moved.getFullPathName().isNotEmpty())
                path = moved.getFullPathName();
        }
    };

    // With a settings file, the change goes through BrowserSettings and the model takes the list
    // that comes back; without one, only the in-memory list changes.
    if (listModel.settings != nullptr)
    {
        listModel.favorites = BrowserSettings::changeFavorites (*listModel.settings, follow);
    }
    else
    {
        follow (listModel.favorites);
    }

    const auto entry = processor.extraState.presetName();
    // The current preset is looked for first through the processor's name entry, then through
    // currentPresetFile; if neither moved, nothing more changes.
    auto current = PresetOperations::movedLocation (CurrentPreset::fileForNameEntry (presetsRoot, entry), from, to);

    if (current.getFullPathName().isEmpty())
        current = PresetOperations::movedLocation (currentPresetFile, from, to);

    if (current.getFullPathName().isEmpty())
        return;

    // The name entry, the recorded file and the button text are updated together, so they keep
    // naming the same preset.
    processor.extraState.setMovedPresetName (CurrentPreset::nameEntryFor (presetsRoot, current));
    currentPresetFile = current;
    presetNameButton.setButtonText (platform::shown (current.getFileNameWithoutExtension()));
    presetNameButton.repaint();
}
