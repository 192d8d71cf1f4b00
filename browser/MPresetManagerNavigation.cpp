#include "browser/MPresetManager.h"

#include "platform/FolderListing.h"
#include "presets/PresetFormat.h"
#include "processor/CurrentPreset.h"
#include "presets/PresetPaths.h"
#include "processor/PluginProcessor.h"
#include "platform/DiskNames.h"

void MPresetManager::saveToState (const juce::File& preset)
{
    processor.extraState.setPresetName (CurrentPreset::nameEntryFor (presetsRoot, preset));
    presetJustLoaded = 1;
    clearRedDot();
    currentPresetFile = preset;

    const auto name = platform::shown (preset.getFileNameWithoutExtension());

    if (presetNameButton.getButtonText() != name)
    {
        presetNameButton.setButtonText (name);
        presetNameButton.repaint();
    }
}

void MPresetManager::clearRedDot()
{
    processor.extraState.clearModifiedMark();
}

void MPresetManager::loadPresetWithOffset (int offset)
{
    loadPresetWithOffset (offset, true);
}

void MPresetManager::loadPresetWithOffset (int offset, bool listAgain)
{
    const int target = presetList.getSelectedRow (0) + offset;

    if (target < 0 || target >= listModel.presetFiles.size())
        return;

    const auto preset = listModel.presetFiles[target];

    if (! loadOrReport (preset))
        return;

    if (listAgain)
    {
        listAndSelect (listModel.currentFolder, preset);
    }
    else if (const int row = listModel.indexOfFile (preset); row >= 0)
    {
        presetList.selectRow (row);
    }

    saveToState (preset);
    repaint();
}

void MPresetManager::buttonClicked (juce::Button* button)
{
    const int offset = button == &previousButton ? -1 : (button == &nextButton ? 1 : 0);

    if (offset == 0)
        return;

    // The current preset comes from a file or a host project; its folder may lie anywhere.
    const auto folder = currentPresetFile.getParentDirectory();

    if (! PresetPaths::isInside (presetsRoot, folder))
        return;

    rebuildTree (folder);

    // Revealing the folder in the tree has normally listed it already: a step
    // through a large folder reads it once.
    if (listModel.favoritesMode || listModel.currentFolder != folder)
        listModel.setDirectory (folder);

    const int row = listModel.indexOfFile (currentPresetFile);

    if (row >= 0)
        presetList.selectRow (row);
    else
        presetList.deselectAllRows();

    presetList.updateContent();
    loadPresetWithOffset (offset, false);
}

bool MPresetManager::keyPressed (const juce::KeyPress& key)
{
    if (! key.getModifiers().isCommandDown() || isTypingAName())
        return false;

    switch (key.getKeyCode())
    {
        case 'S':
        case 's':
            saveCurrentPreset();
            return true;
        case 'V':
        case 'v':
            pasteIntoCurrentFolder();
            return true;
        case 'X':
        case 'x':
            cutSelected();
            return true;
        default:
            return false;
    }
}

// A name field passes on the command keys it does not edit with; those are
// the typist's, never a save or a move behind the field.
bool MPresetManager::isTypingAName() const
{
    for (const auto* panel : { &saveAsPanel, &renamePanel })
        if (panel->isVisible() && panel->hasNameEditor() && panel->hasKeyboardFocus (true))
            return true;

    return false;
}

//==============================================================================
void MPresetManager::rebuildTree (const juce::File& folder)
{
    // The tree shows the revealed folder's sub-folders and the selection lists
    // its presets: both from one read of it.
    platform::SharedFolderRead oneRead (folder);

    retireTree();
    onFolderSelected = [this] (const juce::File& selected) { selectFolder (selected, false); };
    plantTree();

    if (folder.getFullPathName().isNotEmpty())
        selectItemFor (folder);
}

void MPresetManager::selectItemFor (const juce::File& folder)
{
    if (tree.getRootItem() == nullptr)
        return;

    if (auto* item = findItemForDir (tree.getRootItem(), folder))
    {
        item->setOpen (true);
        item->setSelected (true, true);
        tree.scrollToKeepItemVisible (item);
    }
}

void MPresetManager::plantTree()
{
    superRootItem = new SuperRootItem();
    favoritesItem = new FavoritesTreeItem (presetsRoot, [this] (const juce::File& favorites) { selectFolder (favorites, true); });
    presetsRootItem = new MTreeViewItem (presetsRoot, onFolderSelected);

    superRootItem->addSubItem (favoritesItem, 0);
    superRootItem->addSubItem (presetsRootItem, 1);
    tree.setRootItem (superRootItem);
    tree.setRootItemVisible (false);

    superRootItem->itemOpennessChanged (true);
    superRootItem->setSelected (true, true);
    presetsRootItem->itemOpennessChanged (true);
}

void MPresetManager::retireTree()
{
    auto* root = tree.getRootItem();

    if (root == nullptr)
        return;

    tree.setRootItem (nullptr);
    superRootItem = nullptr;
    favoritesItem = nullptr;
    presetsRootItem = nullptr;
    retiredTrees.emplace_back (root);

    // Posted messages run from the message loop, never from inside an item.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<MPresetManager> (this)] {
        if (auto* self = safeThis.getComponent())
            self->retiredTrees.clear();
    });
}

// The favourites node and a real folder named FAV report the same path, so the
// node says which it is.
void MPresetManager::selectFolder (const juce::File& folder, bool isFavorites)
{
    // Listing the folder leaves favourites mode; leaving it first would list
    // the previous folder for nothing.
    if (isFavorites)
        listModel.setFavoritesMode (true);
    else
        listModel.setDirectory (folder);

    presetList.updateContent();
    presetList.deselectAllRows();

    newFolderButton.setEnabled (! isFavorites);
    deleteButton.setEnabled (! isFavorites);

    resized();
    repaint();
}

// The favourites node carries the path of a folder FAV that need not exist; a
// real folder of that name is found as the folder it is.
MTreeViewItem* MPresetManager::findItemForDir (MTreeViewItem* item, const juce::File& folder)
{
    if (item == nullptr || dynamic_cast<FavoritesTreeItem*> (item) != nullptr)
        return nullptr;

    if (item->folder.getFullPathName() == folder.getFullPathName())
        return item;

    if (! item->isOpen())
        item->setOpen (true);

    for (int i = 0; i < item->getNumSubItems(); ++i)
        if (auto* found = findItemForDir (item->getSubItem (i), folder))
            return found;

    return nullptr;
}

void MPresetManager::forEachSubtree (MTreeViewItem& item, const std::function<void (MTreeViewItem&)>& callback)
{
    callback (item);

    const int count = item.getNumSubItems();

    for (int i = 0; i < count; ++i)
        if (i < item.getNumSubItems())
            if (auto* child = item.getSubItem (i))
                forEachSubtree (*child, callback);
}
