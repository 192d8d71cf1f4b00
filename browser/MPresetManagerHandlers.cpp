/*
 * Reacts to user input in the preset browser: clicks, double-clicks and keys on the preset list
 * and folder tree, and the preset-name button that opens and closes the browser. Loading goes
 * through loadOrReport, which shows a message box when the load fails, and a successful load is
 * recorded by saveToState followed by a repaint. In favourites mode the handlers act on rows of
 * the favourites listing: list keys load the selected row directly, and the delete button is
 * turned on when a row is chosen and off when focus leaves the list. The name button also reveals
 * the current preset's folder in the tree and list when that preset lies inside the presets root.
 */
#include "browser/MPresetManager.h"

#include "platform/MessageBox.h"
#include "presets/PresetFormat.h"
#include "processor/CurrentPreset.h"
#include "presets/PresetPaths.h"
#include "processor/PluginProcessor.h"
#include "platform/UntrustedFile.h"
#include "platform/DiskNames.h"

bool MPresetManager::loadPresetIntoProcessor (const juce::File& preset)
{
    // On failure the stored name and the name button are left untouched, so they keep showing the
    // last preset that did load.
    if (! loadOrReport (preset))
        return false;

    // saveToState stores the name entry, clears the modified mark and updates the name button.
    saveToState (preset);
    repaint();
    return true;
}

bool MPresetManager::loadOrReport (const juce::File& preset)
{
    if (CurrentPreset::loadIntoProcessor (processor, preset))
        return true;

    platform::showMessageBox ("Load Preset", "The preset could not be loaded.");
    return false;
}

void MPresetManager::onPresetClicked (const juce::File& preset)
{
    loadPresetIntoProcessor (preset);

    // The delete button acts on the selected favourite, so a click that selects one turns it on.
    if (listModel.favoritesMode)
        deleteButton.setEnabled (true);
}

void MPresetManager::onPresetDoubleClicked (const juce::File& preset)
{
    loadPresetIntoProcessor (preset);
    // A double-click loads the preset and then closes the browser.
    setPMVisibility (false);
}

void MPresetManager::onFavoritesChanged (const juce::File&)
{
    if (! listModel.favoritesMode)
        return;

    presetList.selectRow (presetList.getSelectedRow (0));
    presetList.repaint();

    // The listing is read again and the tree rebuilt with no folder revealed, which replaces every
    // tree item.
    listModel.setDirectory (listModel.currentFolder);
    rebuildTree ({});

    // rebuildTree planted a new favourites item, so the pointer is the new one; selecting it puts
    // the tree back on favourites as before the rebuild.
    if (favoritesItem != nullptr)
        favoritesItem->setSelected (true, true);
}

//==============================================================================
void MPresetManager::onPresetNameClicked()
{
    // The stored entry is turned back into a file under the presets root; an empty shown name
    // leaves the button and currentPresetFile as they were.
    const auto entry = processor.extraState.presetName();
    const auto preset = CurrentPreset::fileForNameEntry (presetsRoot, entry);
    const auto name = platform::shown (preset.getFileNameWithoutExtension());

    if (name.isNotEmpty())
    {
        if (presetNameButton.getButtonText() != name)
        {
            presetNameButton.setButtonText (name);
            presetNameButton.repaint();
        }

        currentPresetFile = preset;
    }

    // The entry comes from files and host projects: what lies outside the
    // preset folder is shown by name only.
    if (preset.getFullPathName().isNotEmpty() && platform::existsOnDisk (preset) && PresetPaths::holdsItem (presetsRoot, preset))
    {
        // The entry may name a folder; then that folder itself is revealed and listed, with no row
        // to select.
        if (platform::isFolder (preset))
        {
            revealFolder (preset);
        }
        else if (const auto folder = preset.getParentDirectory(); platform::existsOnDisk (folder))
        {
            revealFolder (folder);

            // indexOfFile gives -1 when the preset is not in the listing, and then no row is
            // selected.
            const int row = listModel.indexOfFile (preset);

            if (row >= 0)
            {
                presetList.selectRow (row);
                presetList.scrollToEnsureRowIsOnscreen (row);
            }
        }
    }

    // The close button's visibility tells whether the browser is open, so each click toggles it.
    setPMVisibility (! closeButton.isVisible());

    // Any open panel is hidden on each toggle, so the browser opens or closes with the tree and
    // list alone.
    for (auto* panel : std::initializer_list<juce::Component*> { &saveAsPanel, &saveConfirmPanel, &renamePanel,
                                                                 &deleteConfirmPanel, &renameNoticePanel })
        panel->setVisible (false);

    resized();

    // Focus goes to the list so that the arrow keys handled by listKeyPressed work at once.
    if (presetList.isVisible())
        presetList.grabKeyboardFocus();
}

// The tree selection comes first, then the listing, then updateContent so the list box picks up
// the new rows.
void MPresetManager::revealFolder (const juce::File& folder)
{
    selectItemFor (folder);
    listModel.setDirectory (folder);
    presetList.updateContent();
}

//==============================================================================
void MPresetManager::loadSelectedPreset()
{
    // Outside favourites mode the selected row is loaded through loadPresetWithOffset with offset
    // 0, which also lists the folder again and selects the row.
    if (! listModel.favoritesMode)
    {
        loadPresetWithOffset (0);
        return;
    }

    const int row = presetList.getSelectedRow (0);

    if (row >= 0 && row < listModel.presetFiles.size())
        loadPresetIntoProcessor (listModel.presetFiles[row]);
}

bool MPresetManager::listKeyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();

    // Return closes the browser; the loaded preset stays.
    if (code == juce::KeyPress::returnKey)
    {
        setPMVisibility (false);
        repaint();
    }
    else if (code == juce::KeyPress::leftKey)
    {
        // Left hands focus back to the tree and clears the list selection; with nothing selected
        // the favourites delete button goes off.
        tree.grabKeyboardFocus();
        presetList.deselectAllRows();

        if (listModel.favoritesMode)
            deleteButton.setEnabled (false);
    }
    else if (code == juce::KeyPress::upKey)
    {
        // From row 3 this selects row 2; from row 0 or with no selection (-1), jmax gives 1, so
        // row 0 is selected.
        presetList.selectRow (juce::jmax (presetList.getLastRowSelected(), 1) - 1);
        loadSelectedPreset();
    }
    else if (code == juce::KeyPress::downKey)
    {
        // With 10 rows, row 3 goes to 4 and row 9 stays at 9; with no selection (-1) row 0 is
        // selected.
        presetList.selectRow (juce::jmin (presetList.getLastRowSelected() + 1, listModel.getNumRows() - 1));
        loadSelectedPreset();
    }
    else
    {
        return false;
    }

    return true;
}

bool MPresetManager::treeKeyPressed (const juce::KeyPress& key)
{
    // With no tree, or with any modifier held, the key is passed on so that command shortcuts
    // reach keyPressed.
    if (superRootItem == nullptr || key.getModifiers().isAnyModifierKeyDown())
        return false;

    const int code = key.getKeyCode();

    // Home and End move by a count far beyond any tree, which moveSelectedRow clamps to the first
    // or last selectable row.
    if (code == juce::KeyPress::upKey)
        tree.moveSelectedRow (-1);
    else if (code == juce::KeyPress::downKey)
        tree.moveSelectedRow (1);
    else if (code == juce::KeyPress::homeKey)
        tree.moveSelectedRow (-1073741823);
    else if (code == juce::KeyPress::endKey)
        tree.moveSelectedRow (1073741823);
    else if (code == juce::KeyPress::pageUpKey)
        tree.moveByPages (-1);
    else if (code == juce::KeyPress::pageDownKey)
        tree.moveByPages (1);
    else if (code == juce::KeyPress::returnKey)
        tree.toggleOpenSelectedItem();
    else if (code == juce::KeyPress::rightKey)
        enterListFromTree();
    else
        return false;

    return true;
}

void MPresetManager::enterListFromTree()
{
    // Entering the list selects the last selected row, or row 0 when there is none, and loads it.
    presetList.selectRow (juce::jmax (presetList.getLastRowSelected(), 0));
    loadSelectedPreset();

    if (listModel.favoritesMode)
        deleteButton.setEnabled (true);

    presetList.grabKeyboardFocus();
}
