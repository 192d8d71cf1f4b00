#include "browser/MPresetManager.h"

#include "platform/FileOperations.h"
#include "platform/FolderListing.h"
#include "platform/MessageBox.h"
#include "platform/SaveDialog.h"
#include "platform/UserDocuments.h"
#include "presets/BrowserSettings.h"
#include "presets/PresetFormat.h"
#include "presets/PresetListing.h"
#include "presets/PresetNames.h"
#include "presets/PresetOperations.h"
#include "presets/PresetPaths.h"
#include "processor/PluginProcessor.h"
#include "presets/StateBlob.h"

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

    auto xml = StateBlob::parse (state.getData(), (int) state.getSize());

    if (xml == nullptr)
        return state;

    auto* mark = xml->getChildByAttribute ("id", Globals::pRedDotState);

    if (mark == nullptr || ! mark->hasTagName (Globals::pEXTRATree))
    {
        mark = xml->createNewChildElement (Globals::pEXTRATree);
        mark->setAttribute ("id", Globals::pRedDotState);
    }

    mark->setAttribute ("value", 0);
    StateBlob::write (*xml, state);
    return state;
}

juce::File MPresetManager::selectedRowFile() const
{
    const int row = presetList.getSelectedRow (0);
    return row >= 0 && row < listModel.presetFiles.size() ? listModel.presetFiles[row] : juce::File();
}

bool MPresetManager::isOurs (const juce::File& item) const
{
    return item.getFullPathName().isNotEmpty() && PresetPaths::holdsItem (presetsRoot, item);
}

bool MPresetManager::mayWriteInto (const juce::File& folder) const
{
    return folder.getFullPathName().isNotEmpty() && PresetPaths::isInside (presetsRoot, folder);
}

bool MPresetManager::isPresetsRoot (const juce::File& folder) const
{
    return folder.getFullPathName().equalsIgnoreCase (presetsRoot.getFullPathName());
}

void MPresetManager::listAndSelect (const juce::File& folder, const juce::File& preset)
{
    listModel.setDirectory (folder);
    presetList.updateContent();

    const int row = listModel.indexOfFile (preset);

    if (row >= 0)
        presetList.selectRow (row);
}

void MPresetManager::showFolder (const juce::File& folder)
{
    platform::SharedFolderRead oneRead (folder);
    listModel.setDirectory (folder);
    presetList.updateContent();
    rebuildTree (folder);
    resized();
}

bool MPresetManager::overwritePreset (const juce::File& preset)
{
    if (! isOurs (preset) || ! platform::writeFileSafely (presetsRoot, preset, stateToWrite(), true))
    {
        warnAsync (TRANS ("Error whilst saving"), TRANS ("Couldn't overwrite the selected preset!"));
        return false;
    }

    clearRedDot();
    listAndSelect (listModel.currentFolder, preset);
    saveToState (preset);
    setPMVisibility (false);
    return true;
}

void MPresetManager::saveCurrentPreset()
{
    if (presetList.getSelectedRow (0) < 0)
    {
        saveConfirmPanel.setVisible (false);
        return;
    }

    const auto preset = selectedRowFile();

    if (preset.existsAsFile())
        overwritePreset (preset);
    else
        askUserToSavePreset();
}

//==============================================================================
void MPresetManager::askUserToSavePreset()
{
    juce::File start;
    const auto last = settingsFile != nullptr ? settingsFile->getValue (BrowserSettings::lastStateFileKey) : juce::String();

    if (juce::File::isAbsolutePath (last))
        start = juce::File (last);
    else if (listModel.currentFolder.getFullPathName().isNotEmpty())
        start = listModel.currentFolder;
    else
        start = platform::userDocumentsFolder();

    platform::chooseFileToSave (fileChooser, TRANS ("Save Current Preset"), start, "*" + Globals::PresetExtention,
                                [safeThis = juce::Component::SafePointer<MPresetManager> (this)] (const juce::File& chosen) {
                                    if (auto* self = safeThis.getComponent())
                                        self->onSaveDialogChosen (chosen);
                                });
}

void MPresetManager::onSaveDialogChosen (const juce::File& chosen)
{
    const auto finishedChooser = std::move (fileChooser);

    if (chosen.getFullPathName().isEmpty())
        return;

    if (settingsFile != nullptr)
        BrowserSettings::change (*settingsFile, [&chosen] (juce::PropertiesFile& settings) {
            settings.setValue (BrowserSettings::lastStateFileKey, chosen.getFullPathName());
        });

    // Nothing hidden is written, and the extension is always ours.
    const auto name = chosen.getFileName().trimCharactersAtStart (".");

    if (name.isEmpty())
    {
        warnAsync ("Save Preset", "Please enter a name.");
        return;
    }

    auto file = chosen.getSiblingFile (name);

    if (! file.hasFileExtension (Globals::PresetExtention))
        file = file.withFileExtension (Globals::PresetExtention);

    // The dialog asked before overwriting what the user chose; a name changed
    // here was never asked about.
    const bool askedAbout = file == chosen;

    if (! askedAbout)
        file = PresetNames::firstFreeName (file);

    if (! platform::writeFileSafely (file, stateToWrite(), askedAbout))
    {
        warnAsync (TRANS ("Error whilst saving"), TRANS ("Couldn't write to the specified file!"));
        return;
    }

    clearRedDot();
    rebuildTree (file);
    listModel.setDirectory (listModel.currentFolder);
    presetList.updateContent();

    juce::MemoryBlock written;

    if (StateBlob::readFile (file, written))
        processor.setStateInformation (written.getData(), (int) written.getSize());
}

//==============================================================================
void MPresetManager::cutSelected()
{
    const auto take = [this] (const juce::File& item, bool isFolder) {
        cutItem = item;
        cutIsFolder = isFolder;
        hasCutItem = true;
        pasteButton.setEnabled (true);
    };

    if (presetList.getSelectedRow (0) >= 0)
    {
        const auto preset = selectedRowFile();

        // The Default preset keeps its place, as a drop would.
        if ((preset.getFullPathName().isNotEmpty() && ! isOurs (preset)) || PresetListing::isDefaultName (preset))
            return;

        if (preset.existsAsFile())
            take (preset, false);
        else
            warnAsync ("Cut", "Selected preset no longer exists.");

        return;
    }

    const auto folder = listModel.currentFolder;

    if (isPresetsRoot (folder))
        warnAsync ("Cut Folder", "Cannot cut the main preset folder.");
    else if (folder.getFullPathName().isNotEmpty() && ! isOurs (folder))
        return;
    else if (folder.isDirectory())
        take (folder, true);
    else
        warnAsync ("Cut Folder", "Folder no longer exists.");
}

void MPresetManager::pasteIntoCurrentFolder()
{
    if (! hasCutItem)
        return;

    if (cutItem.getFullPathName().isEmpty() || ! cutItem.exists())
    {
        hasCutItem = false;
        pasteButton.setEnabled (false);
        warnAsync ("Paste", "The item you cut no longer exists.");
        return;
    }

    const auto destination = listModel.currentFolder;
    const juce::String title (cutIsFolder ? "Paste Folder" : "Paste Preset");
    const auto same = [] (const juce::File& a, const juce::File& b) {
        return a.getFullPathName().equalsIgnoreCase (b.getFullPathName());
    };

    if (! mayWriteInto (destination) || ! destination.isDirectory())
        return warnAsync ("Paste", "Destination is not a folder.");

    if (! isOurs (cutItem) || (! cutIsFolder && PresetListing::isDefaultName (cutItem)))
        return;

    if (cutIsFolder && isPresetsRoot (cutItem))
        return warnAsync ("Paste Folder", "Cannot move the main preset folder.");

    if (cutIsFolder && (same (destination, cutItem) || destination.isAChildOf (cutItem)))
        return warnAsync ("Paste Folder", "Cannot paste a folder into itself or its subfolder.");

    if (! cutIsFolder && same (cutItem.getParentDirectory(), destination))
        return warnAsync ("Paste", "That preset is already in this folder.");

    const auto target = destination.getChildFile (cutItem.getFileName());

    if (platform::isOccupied (target))
        return warnAsync (title, "An item with the same name already exists here.");

    const auto result = PresetOperations::transferItem (presetsRoot, cutItem, destination, false);

    if (result == platform::MoveResult::failed)
        return warnAsync (title, "Move failed. Check permissions or disk.");

    // Kept in both places: the browser follows the whole copy.
    presetOrFolderMoved (cutItem, target);

    if (cutIsFolder)
    {
        rebuildTree (destination);
        resized();
    }
    else
    {
        listAndSelect (destination, target);
    }

    hasCutItem = false;
    pasteButton.setEnabled (false);

    if (result == platform::MoveResult::keptInBoth)
        warnAsync (title, PresetOperations::keptInBothMessage);
}
