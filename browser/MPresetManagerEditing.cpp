/*
 * Saves the processor's state over a listed preset or into a file picked in the system dialog, and
 * moves presets and folders by a cut followed by a paste. stateToWrite gathers the state in its
 * saved form. overwritePreset and onSaveDialogChosen write it, and on success clear the modified
 * mark and refresh the list and tree. Cutting only records the item (cutItem, cutIsFolder,
 * hasCutItem) and enables Paste. pasteIntoCurrentFolder hands that record and the listed folder to
 * PresetMoving. When the move succeeds, presetOrFolderMoved makes the favourites and the current
 * preset follow it. Every failure is reported through warnAsync.
 */
#include "browser/MPresetManager.h"

#include "platform/FolderListing.h"
#include "platform/MessageBox.h"
#include "platform/FileDialog.h"
#include "platform/UserDocuments.h"
#include "presets/BrowserSettings.h"
#include "presets/PresetFormat.h"
#include "presets/PresetMoving.h"
#include "presets/PresetOperations.h"
#include "presets/PresetPaths.h"
#include "presets/PresetSaving.h"
#include "processor/PluginProcessor.h"
#include "presets/StateBlob.h"
#include "platform/UntrustedFile.h"

// Saving, cutting and pasting. A preset file holds exactly the processor's
// state; nothing on disk is replaced unless the user named it.

void MPresetManager::warnAsync (const juce::String& title, const juce::String& message)
{
    platform::showMessageBox (title, message);
}

// The state as a written preset holds it: not modified. The live mark is left
// alone until the write has succeeded.
juce::MemoryBlock MPresetManager::stateToWrite() const
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return PresetSaving::asSaved (state);
}

juce::File MPresetManager::selectedRowFile() const
{
    // A row that is negative or past the end of the model's files gives an empty File, which the
    // callers treat as no file.
    const int row = presetList.getSelectedRow (0);
    return row >= 0 && row < listModel.presetFiles.size() ? listModel.presetFiles[row] : juce::File();
}

bool MPresetManager::isOurs (const juce::File& item) const
{
    // The empty path is checked here, so an empty File never reaches PresetPaths; isOurs asks
    // holdsItem about the item itself, while mayWriteInto asks isInside about a folder.
    return item.getFullPathName().isNotEmpty() && PresetPaths::holdsItem (presetsRoot, item);
}

bool MPresetManager::mayWriteInto (const juce::File& folder) const
{
    return folder.getFullPathName().isNotEmpty() && PresetPaths::isInside (presetsRoot, folder);
}

bool MPresetManager::isPresetsRoot (const juce::File& folder) const
{
    return PresetOperations::isPresetsRoot (presetsRoot, folder);
}

void MPresetManager::listAndSelect (const juce::File& folder, const juce::File& preset)
{
    // The preset's row is selected only when it is listed after the refresh; otherwise the
    // selection is left as the list has it.
    listModel.setDirectory (folder);
    presetList.updateContent();

    const int row = listModel.indexOfFile (preset);

    if (row >= 0)
        presetList.selectRow (row);
}

void MPresetManager::showFolder (const juce::File& folder)
{
    // oneRead lives across both the listing and the tree rebuild, so the two see the folder under
    // the same read.
    platform::SharedFolderRead oneRead (folder);
    listModel.setDirectory (folder);
    presetList.updateContent();
    rebuildTree (folder);
    resized();
}

bool MPresetManager::overwritePreset (const juce::File& preset)
{
    // On failure the mark, the list and the open browser stay as they were, and false lets
    // onSaveConfirmed keep its question open.
    if (! PresetSaving::overwrite (presetsRoot, preset, stateToWrite()))
    {
        warnAsync (TRANS ("Error whilst saving"), TRANS ("Couldn't overwrite the selected preset!"));
        return false;
    }

    // The mark is cleared only now that the write has succeeded; then the list is re-read with the
    // preset selected, the preset is recorded as current, and the browser closes.
    clearRedDot();
    listAndSelect (listModel.currentFolder, preset);
    saveToState (preset);
    setPMVisibility (false);
    return true;
}

void MPresetManager::saveCurrentPreset()
{
    // With no row selected, nothing is written and the save question is closed.
    if (presetList.getSelectedRow (0) < 0)
    {
        saveConfirmPanel.setVisible (false);
        return;
    }

    const auto preset = selectedRowFile();

    if (platform::isRegularFile (preset))
        overwritePreset (preset);
    else
        askUserToSavePreset();
}

//==============================================================================
void MPresetManager::askUserToSavePreset()
{
    juce::File start;
    // The dialog starts at the last chosen path when it is absolute, else in the listed folder,
    // else in the user's documents; a stored relative path falls through to the listed folder.
    const auto last = settingsFile != nullptr ? BrowserSettings::readLastStateFile (*settingsFile) : juce::String();

    if (juce::File::isAbsolutePath (last))
        start = juce::File (last);
    else if (listModel.currentFolder.getFullPathName().isNotEmpty())
        start = listModel.currentFolder;
    else
        start = platform::userDocumentsFolder();

    // The callback holds a SafePointer, so a choice made after the browser is destroyed is
    // dropped.
    platform::chooseFileToSave (fileChooser, TRANS ("Save Current Preset"), start, "*" + Globals::PresetExtention,
                                [safeThis = juce::Component::SafePointer<MPresetManager> (this)] (const juce::File& chosen) {
                                    if (auto* self = safeThis.getComponent())
                                        self->onSaveDialogChosen (chosen);
                                });
}

void MPresetManager::onSaveDialogChosen (const juce::File& chosen)
{
    // The dialog object moves into a local, which releases it when this returns on every path, so
    // the next save makes a new one.
    const auto finishedChooser = std::move (fileChooser);

    // An empty path means the dialog was dismissed: nothing is recorded or written.
    if (chosen.getFullPathName().isEmpty())
        return;

    // The path is stored before the write, so even a failed write opens the next dialog at this
    // spot.
    if (settingsFile != nullptr)
        BrowserSettings::changeLastStateFile (*settingsFile, chosen.getFullPathName());

    const auto saved = PresetSaving::saveChosen (chosen, stateToWrite());

    switch (saved.outcome)
    {
        case PresetSaving::Outcome::emptyName:
            warnAsync ("Save Preset", "Please enter a name.");
            return;
        case PresetSaving::Outcome::writeFailed:
        case PresetSaving::Outcome::invalidDestination:
            warnAsync (TRANS ("Error whilst saving"), TRANS ("Couldn't write to the specified file!"));
            return;
        case PresetSaving::Outcome::saved:
            break;
    }

    const auto& file = saved.file;

    clearRedDot();
    // The tree is rebuilt around the saved file, but the list re-reads the folder it already
    // showed, which may not be the file's folder.
    rebuildTree (file);
    listModel.setDirectory (listModel.currentFolder);
    presetList.updateContent();

    juce::MemoryBlock written;

    // The file just written is read back and becomes the processor's state; if the read fails, the
    // processor keeps its state.
    if (StateBlob::readFile (file, written))
        processor.setStateInformation (written.getData(), (int) written.getSize());
}

//==============================================================================
void MPresetManager::cutSelected()
{
    // Nothing moves on disk here; the record waits for a paste and enables Paste.
    const auto take = [this] (const juce::File& item, bool isFolder) {
        cutItem = item;
        cutIsFolder = isFolder;
        hasCutItem = true;
        pasteButton.setEnabled (true);
    };

    // A selected row cuts that preset; with no row selected, the listed folder is cut.
    if (presetList.getSelectedRow (0) >= 0)
    {
        const auto preset = selectedRowFile();

        // A refusal (the Default preset, or a file outside the folder) is silent.
        const auto outcome = PresetMoving::cutPreset (presetsRoot, preset);

        if (outcome == PresetMoving::Outcome::done)
            take (preset, false);
        else if (outcome == PresetMoving::Outcome::gone)
            warnAsync ("Cut", "Selected preset no longer exists.");

        return;
    }

    const auto folder = listModel.currentFolder;

    const auto outcome = PresetMoving::cutFolder (presetsRoot, folder);

    if (outcome == PresetMoving::Outcome::isPresetsRoot)
        warnAsync ("Cut Folder", "Cannot cut the main preset folder.");
    else if (outcome == PresetMoving::Outcome::done)
        take (folder, true);
    else if (outcome == PresetMoving::Outcome::gone)
        warnAsync ("Cut Folder", "Folder no longer exists.");
}

void MPresetManager::pasteIntoCurrentFolder()
{
    if (! hasCutItem)
        return;

    const juce::String title (cutIsFolder ? "Paste Folder" : "Paste Preset");
    const auto destination = listModel.currentFolder;
    // The destination is whatever folder is listed at the moment of pasting, not at the moment of
    // cutting.
    const auto pasted = PresetMoving::paste (presetsRoot, cutItem, cutIsFolder, destination);
    const auto& target = pasted.target;

    switch (pasted.outcome)
    {
        case PresetMoving::Outcome::gone:
            // Only a vanished item drops the record; the other failures keep it, so the user can
            // paste into another folder.
            hasCutItem = false;
            pasteButton.setEnabled (false);
            return warnAsync ("Paste", "The item you cut no longer exists.");
        case PresetMoving::Outcome::notAFolder:
            return warnAsync ("Paste", "Destination is not a folder.");
        case PresetMoving::Outcome::isPresetsRoot:
            return warnAsync ("Paste Folder", "Cannot move the main preset folder.");
        case PresetMoving::Outcome::intoItself:
            return warnAsync ("Paste Folder", "Cannot paste a folder into itself or its subfolder.");
        case PresetMoving::Outcome::alreadyThere:
            return warnAsync ("Paste", "That preset is already in this folder.");
        case PresetMoving::Outcome::nameTaken:
            return warnAsync (title, "An item with the same name already exists here.");
        case PresetMoving::Outcome::failed:
            return warnAsync (title, "Move failed. Check permissions or disk.");
        case PresetMoving::Outcome::refused:
            return;
        case PresetMoving::Outcome::done:
        case PresetMoving::Outcome::keptInBoth:
            break;
    }

    // Kept in both places: the browser follows the whole copy.
    presetOrFolderMoved (cutItem, target);

    // A moved folder needs the tree rebuilt at the destination; a moved preset needs only the
    // destination listed with its new file selected.
    if (cutIsFolder)
    {
        rebuildTree (destination);
        resized();
    }
    else
    {
        listAndSelect (destination, target);
    }

    // The record is cleared only after a successful paste, so each cut item is pasted once.
    hasCutItem = false;
    pasteButton.setEnabled (false);

    if (pasted.outcome == PresetMoving::Outcome::keptInBoth)
        warnAsync (title, PresetOperations::keptInBothMessage);
}
