/*
 * The preset browser: a folder tree, the preset list, a name button with previous and next arrows
 * above, and a row of action buttons below, all placed by BrowserLayout whenever the size changes.
 * The constructor wires the list model to the shared settings file, whose change messages keep the
 * stars in step across windows, and to the processor's extraState, whose redDot drives the
 * modified mark. While the browser is open, a timer tick runs watchDisk, which rereads the
 * settings and lists the current folder again only when its stamp has changed. The destructor
 * undoes this wiring before the members are destroyed.
 */
#include "browser/MPresetManager.h"

#include "look/ScreenPresence.h"
#include "platform/FolderListing.h"

#include "browser/BrowserLayout.h"
#include "presets/BrowserSettings.h"
#include "presets/PresetFolderMaintenance.h"
#include "presets/PresetFormat.h"
#include "processor/CurrentPreset.h"
#include "processor/PluginProcessor.h"
#include "platform/DiskNames.h"

MPresetManager::MPresetManager (PluginProcessor& p)
    : presetsRoot (p.presetsFolder),
      processor (p)
{
    PresetFolderMaintenance::keepFolder (presetsRoot);

    tree.setRootItemVisible (true);
    tree.setDefaultOpenness (true);
    tree.setLookAndFeel (&treeLook);

    // Assigned before plantTree runs, so it is in place while the tree is built.
    onFolderSelected = [this] (const juce::File& folder) { selectFolder (folder, false); };
    plantTree();

    // presetsRoot is set before the first setDirectory, so that listing already applies the root
    // check.
    listModel.presetsRoot = presetsRoot;
    listModel.setDirectory (presetsRoot);
    presetList.updateContent();

    listModel.onPresetClicked = [this] (const juce::File& preset) { onPresetClicked (preset); };
    listModel.onPresetDoubleClicked = [this] (const juce::File& preset) { onPresetDoubleClicked (preset); };
    listModel.listBox = &presetList;
    listModel.onFavoritesChanged = [this] (const juce::File& preset) { onFavoritesChanged (preset); };

    // The settings are attached, then loaded, and only then listened to, which is the order
    // loadFavoritesFromSettings requires.
    settingsFile = BrowserSettings::openShared();
    listModel.settings = settingsFile.get();
    listModel.loadFavoritesFromSettings();
    settingsFile->addChangeListener (this);

    const auto listBackground = juce::Colours::black.withAlpha ((juce::uint8) 0xe6);
    addAndMakeVisible (tree);
    presetList.setModel (&listModel);
    addAndMakeVisible (presetList);
    tree.setColour (juce::TreeView::backgroundColourId, listBackground);
    presetList.setColour (juce::ListBox::backgroundColourId, listBackground);

    presetList.onKey = [this] (const juce::KeyPress& key) { return listKeyPressed (key); };
    tree.onKey = [this] (const juce::KeyPress& key) { return treeKeyPressed (key); };

    wireButton (saveButton, saveLook, "Save", {});
    addChildComponent (saveConfirmPanel);
    wireButton (newFolderButton, newFolderLook, "New Folder", {});
    wireButton (deleteButton, deleteLook, "Delete", {});
    addChildComponent (deleteConfirmPanel);
    cutButton.onClick = [this] { cutSelected(); };
    addAndMakeVisible (cutButton);
    pasteButton.onClick = [this] { pasteIntoCurrentFolder(); };
    pasteButton.setEnabled (false);
    addAndMakeVisible (pasteButton);

    setWantsKeyboardFocus (true);
    presetList.setRowSelectedOnMouseDown (true);
    presetList.setMouseMoveSelectsRows (false);
    presetList.setMultipleSelectionEnabled (false);
    cutButton.setVisible (false);
    pasteButton.setVisible (false);

    addChildComponent (renameNoticePanel);
    wireButton (renameButton, renameLook, "Rename", {});
    // Close has the only click handler among the bottom buttons: it hides the browser.
    wireButton (closeButton, closeLook, "Close", [this] { setPMVisibility (false); });
    addChildComponent (renamePanel);
    renamePanel.setNameLookAndFeel (&editorLook);
    wireButton (saveAsButton, saveAsLook, "Save as", {});
    addChildComponent (saveAsPanel);
    saveAsPanel.setNameLookAndFeel (&editorLook);
    addKeyListener (this);
    wireFileOperations();
    wireButton (presetNameButton, presetNameLook, {}, [this] { onPresetNameClicked(); });

    // The name button starts with the preset named in the processor's saved state.
    const auto entry = processor.extraState.presetName();
    currentPresetFile = CurrentPreset::fileForNameEntry (presetsRoot, entry);
    presetNameButton.setButtonText (platform::shown (currentPresetFile.getFileNameWithoutExtension()));

    addArrow (previousButton, previousLook);
    addArrow (nextButton, nextLook);

    setOpaque (false);
    setInterceptsMouseClicks (false, true);

    // Timer id 0 is the one timerCallback acts on.
    startTimer (0, diskTickMilliseconds);
    // The browser starts closed, and watchDisk is not run.
    setPMVisibility (false);

    processor.extraState.addListener (this);
    processor.extraState.startShowingModifiedMark();
    // Read after the listener is added, so any change from then on reaches extraStateChanged.
    markShown = processor.extraState.redDot.load();
}

MPresetManager::~MPresetManager()
{
    // Detached first, so no extraState callback reaches a half-destroyed browser.
    processor.extraState.removeListener (this);
    processor.extraState.stopShowingModifiedMark();
    // Once the model is detached, the list no longer calls into listModel during teardown.
    presetList.setModel (nullptr);
    listModel.onPresetDoubleClicked = nullptr;
    tree.setLookAndFeel (nullptr);

    // The root item belongs to this component: it is detached from the tree, then deleted.
    if (auto* root = tree.getRootItem())
    {
        tree.setRootItem (nullptr);
        delete root;
    }

    retiredTrees.clear();
    superRootItem = nullptr;
    favoritesItem = nullptr;
    presetsRootItem = nullptr;

    // Pending changes are saved under the settings file's own lock, then the listener is dropped.
    if (settingsFile != nullptr)
    {
        settingsFile->removeChangeListener (this);
        const juce::ScopedLock lock (settingsFile->getLock());
        settingsFile->saveIfNeeded();
    }

    // The model's raw pointer is cleared before the file it points to is released.
    listModel.settings = nullptr;
    settingsFile.reset();

    renamePanel.setNameLookAndFeel (nullptr);
    saveAsPanel.setNameLookAndFeel (nullptr);

    // Each button lets go of its member look before the looks are destroyed.
    for (auto* button : { &newFolderButton, &deleteButton, &renameButton, &closeButton, &previousButton,
                          &nextButton, &presetNameButton, &saveButton, &saveAsButton })
        button->setLookAndFeel (nullptr);
}

void MPresetManager::wireButton (MToggleButton& button, LAFs::ButtonLAF& look, const juce::String& text,
                                 std::function<void()> onClick)
{
    button.setClickingTogglesState (true);
    button.setLookAndFeel (&look);
    addAndMakeVisible (button);
    button.addListener (this);
    button.onClick = std::move (onClick);
    button.setButtonText (text);
}

// Arrows get no onClick, so only the listener added in wireButton hears their clicks.
void MPresetManager::addArrow (MToggleButton& button, LAFs::ButtonLAF& look)
{
    wireButton (button, look, {}, {});
    look.momentaryImage = 1;
}

//==============================================================================
void MPresetManager::resized()
{
    // The layout is built afresh from the current size, as in paint and paintOverChildren.
    const BrowserLayout layout (getWidth(), getHeight());

    const auto place = [] (juce::Button& button, LAFs::ButtonLAF& look, juce::Rectangle<int> bounds) {
        button.setBounds (bounds);
        look.setImageArea (bounds.getWidth(), bounds.getHeight());
    };

    place (presetNameButton, presetNameLook, layout.presetName);
    place (previousButton, previousLook, layout.previous);
    place (nextButton, nextLook, layout.next);

    for (auto* panel : std::initializer_list<juce::Component*> { &saveConfirmPanel, &deleteConfirmPanel,
                                                                 &renameNoticePanel, &saveAsPanel, &renamePanel })
        panel->setBounds (layout.inlinePanel);

    tree.setBounds (layout.tree);
    presetList.setBounds (layout.list);
    tree.setIndentSize (layout.treeIndent);

    // Read back from the tree, so item widths use the indent the tree actually holds.
    const int indent = tree.getIndentSize();

    if (auto* root = tree.getRootItem())
    {
        // Every item gets the row height and a width that grows with its depth.
        forEachSubtree (*root, [&] (MTreeViewItem& item) {
            item.itemHeight = layout.rowHeight;
            item.itemWidth = layout.itemWidth (item.getNumAncestors(), indent);
        });
    }

    if (favoritesItem != nullptr)
    {
        favoritesItem->itemHeight = layout.rowHeight;
        favoritesItem->itemWidth = layout.itemWidth (1, indent);
    }

    // Keeps the row height at least 1, since rowHeight truncates to 0 when the height is under
    // 12.5.
    presetList.setRowHeight (juce::jmax (1, layout.rowHeight));
    presetList.updateContent();

    using B = BrowserLayout;
    place (newFolderButton, newFolderLook, layout.bottomRow[B::newFolder]);
    place (saveButton, saveLook, layout.bottomRow[B::save]);
    place (saveAsButton, saveAsLook, layout.bottomRow[B::saveAs]);
    place (renameButton, renameLook, layout.bottomRow[B::rename]);
    place (deleteButton, deleteLook, layout.bottomRow[B::remove]);
    place (closeButton, closeLook, layout.bottomRow[B::close]);
}

void MPresetManager::paint (juce::Graphics& g)
{
    const BrowserLayout layout (getWidth(), getHeight());
    // backgroundAlpha is 0 while closed, so this fill shows only when open.
    g.setColour (juce::Colours::black.withAlpha (backgroundAlpha));
    g.fillRect (layout.background);
}

void MPresetManager::paintOverChildren (juce::Graphics& g)
{
    const BrowserLayout layout (getWidth(), getHeight());

    if (isOpen())
    {
        g.setColour (juce::Colours::lightgrey.withAlpha ((juce::uint8) 0xb2));
        g.drawRect (layout.frame, 1);
    }

    if (markShown)
    {
        g.setColour (juce::Colours::red);
        g.fillEllipse (layout.redDot);
    }
}

// Another window starred or unstarred a preset: the stars, and the favourites
// list when it is shown, follow the stored list.
void MPresetManager::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Comparing before and after skips relisting when the stored favourites did not change.
    const auto before = listModel.favorites;
    listModel.loadFavoritesFromSettings();

    if (listModel.favorites == before)
        return;

    if (listModel.favoritesMode)
    {
        // The selection is kept across the rebuild by path, and cleared if that preset left the
        // list.
        const auto selected = selectedRowFile();
        listModel.setFavoritesMode (true);
        const int row = listModel.indexOfFile (selected);

        if (row >= 0)
            presetList.selectRow (row);
        else
            presetList.deselectAllRows();
    }

    presetList.repaint();
}

bool MPresetManager::isOpen() const
{
    // Close button visibility serves as the open flag; setPMVisibility sets it along with the
    // rest.
    return closeButton.isVisible();
}

void MPresetManager::setPMVisibility (bool shouldBeVisible)
{
    for (auto* child : std::initializer_list<juce::Component*> {
             &tree, &presetList, &newFolderButton, &renameButton, &closeButton, &saveAsButton, &saveButton,
             &deleteButton, &saveAsPanel, &saveConfirmPanel, &deleteConfirmPanel, &renamePanel, &renameNoticePanel })
        child->setVisible (shouldBeVisible);

    backgroundAlpha = shouldBeVisible ? 0.7f : 0.0f;
    repaint();
    // Re-applies the layout to the children just shown or hidden.
    resized();

    // On opening, the list catches up with the disk at once rather than on the next tick.
    if (shouldBeVisible)
        watchDisk();
}

// Two status calls a tick: the folder is read again only when its stamp moved,
// and nothing at all while the browser is closed.
void MPresetManager::watchDisk()
{
    // A settings change found here is passed on as a change message, which reaches
    // changeListenerCallback.
    if (settingsFile != nullptr && BrowserSettings::rereadIfChanged (*settingsFile))
        settingsFile->sendChangeMessage();

    // Skipped in favourites mode, with no folder, or when the stamp still matches the last
    // listing.
    if (listModel.favoritesMode || listModel.currentFolder.getFullPathName().isEmpty()
        || platform::stampOf (listModel.currentFolder) == listModel.listedStamp)
        return;

    // One read of the folder serves the list and the tree's sub-folders.
    const auto folder = listModel.currentFolder;
    // The shared read lasts to the end of the function, so it covers both the relisting and the
    // tree refresh.
    platform::SharedFolderRead oneRead (folder);

    const auto selected = selectedRowFile();
    // Selection and scroll position are saved before relisting, then restored afterwards.
    const auto scroll = presetList.getVerticalPosition();
    listModel.setDirectory (folder);
    presetList.updateContent();

    if (const int row = listModel.indexOfFile (selected); row >= 0)
        presetList.selectRow (row, true);
    else
        presetList.deselectAllRows();

    presetList.setVerticalPosition (scroll);
    presetList.repaint();

    // A sub-folder made or removed shows in the tree too; the folder's item
    // stays selected, so the list keeps its selection.
    if (auto* item = tree.getSelectedItem (0); item != nullptr && item->folder.getFullPathName() == folder.getFullPathName())
        item->refreshWholeTreeAndSelect (folder);
}

void MPresetManager::timerCallback (int timerID)
{
    // Ticks while the browser is closed do nothing.
    if (timerID == 0 && isOpen())
        watchDisk();
}

void MPresetManager::extraStateChanged (int)
{
    const auto mark = processor.extraState.redDot.load();

    // Only a real change of the mark repaints, and only the area containing the mark.
    if (mark == markShown)
        return;

    markShown = mark;
    ScreenPresence::repaintIfSeen (*this, BrowserLayout (getWidth(), getHeight()).redDotArea);
}

void MPresetManager::sliderValueChanged (juce::Slider*) {}

bool MPresetManager::keyPressed (const juce::KeyPress&, juce::Component*)
{
    // No key is handled here, so every key travels on.
    return false;
}
