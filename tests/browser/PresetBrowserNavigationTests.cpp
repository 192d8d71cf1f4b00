/*
 * Covers the preset browser's navigation: the next and previous arrows, the preset name button,
 * the tree's favourites node and rebuilds, and key handling in the list, the tree and the browser
 * itself. ThreePresets writes A, B and C into Set with thresholds -11, -12 and -13, so reading the
 * processor's threshold shows which preset was loaded. Many tests first set the threshold to -40,
 * which no preset uses, so a value still at -40 proves nothing was loaded. Some tests use a plain
 * BrowserRig when they need a different folder layout.
 */
#include "support/MessagePump.h"
#include "PresetBrowserFixture.h"
#include "presets/PresetFormat.h"

using namespace browsertest;

namespace
{
    // A, B and C in one folder with distinct thresholds, the browser open on them.
    struct ThreePresets : BrowserRig
    {
        ThreePresets()
        {
            a = preset ("Set/A", -11.0f);
            b = preset ("Set/B", -12.0f);
            c = preset ("Set/C", -13.0f);
            open();
        }

        void makeCurrent (const juce::File& file)
        {
            ASSERT_TRUE (browser->loadPresetIntoProcessor (file));
        }

        // Calls the browser's button handler directly, the same path a click takes.
        void press (juce::Button& arrow) { browser->buttonClicked (&arrow); }

        void showFavourites (std::initializer_list<juce::File> files)
        {
            for (const auto& file : files)
                browser->listModel.setFavorite (file);

            // Passing true as the second argument deselects the other tree items, so the
            // favourites node becomes the only selection.
            browser->favoritesItem->setSelected (true, true);
        }

        juce::File a, b, c;
    };

    juce::StringArray rowNames (MPresetManager& browser)
    {
        return namesOf (browser.listModel.presetFiles);
    }
}

// The arrows move one row within the current preset's folder and stop at either end; at the end
// they neither wrap round nor reload.
TEST (PresetBrowserArrows, StepThroughTheCurrentPresetsFolderWithoutWrapping)
{
    struct Case
    {
        const char* from;
        bool next;
        const char* loaded;
        float threshold;
    };

    // For example, from B the next arrow loads C at -13, while from C the next arrow stays on C
    // and loads nothing.
    const Case table[] = {
        { "B", true, "C", -13.0f },
        { "B", false, "A", -11.0f },
        { "C", true, "C", -13.0f },
        { "A", false, "A", -11.0f },
    };

    for (const auto& c : table)
    {
        SCOPED_TRACE (juce::String (c.from) + (c.next ? " next" : " previous"));
        // Each case gets a fresh rig, so no case sees the settings or state left by another.
        ThreePresets rig;
        rig.makeCurrent (rig.folder.getChildFile (juce::String ("Set/") + c.from + Globals::PresetExtention));
        rig.setThreshold (-40.0f);

        rig.press (c.next ? rig.browser->nextButton : rig.browser->previousButton);

        EXPECT_EQ (rig.browser->presetNameButton.getButtonText(), c.loaded);
        // The stored entry is the path relative to the preset folder without its extension, e.g.
        // "Set/C".
        EXPECT_EQ (rig.entry (Globals::pPresetName), juce::String ("Set/") + c.loaded);
        EXPECT_EQ (rig.browser->listModel.currentFolder, rig.folder.getChildFile ("Set"));
        EXPECT_EQ (rig.browser->presetList.getSelectedRow (0), rig.browser->listModel.indexOfFile (rig.browser->currentPresetFile));

        const bool moved = juce::String (c.from) != c.loaded;
        // When the row did not change, the threshold must still be the -40 set before the press.
        EXPECT_FLOAT_EQ (rig.threshold(), moved ? c.threshold : -40.0f);
    }
}

TEST (PresetBrowserArrows, ACurrentPresetMissingFromItsFolderStartsBeforeTheFirstRow)
{
    ThreePresets rig;
    rig.makeCurrent (rig.b);
    // Gone names a file that does not exist in Set, so the current preset has no row in that
    // folder.
    rig.browser->saveToState (rig.folder.getChildFile ("Set/Gone.R46Preset"));
    rig.setThreshold (-40.0f);

    // Previous from before the first row has nowhere to go: nothing loads and the name stays.
    rig.press (rig.browser->previousButton);
    EXPECT_FLOAT_EQ (rig.threshold(), -40.0f);
    EXPECT_EQ (rig.browser->presetNameButton.getButtonText(), "Gone");

    // Next from before the first row goes to row 0, which is A.
    rig.press (rig.browser->nextButton);
    EXPECT_FLOAT_EQ (rig.threshold(), -11.0f);
    EXPECT_EQ (rig.browser->presetNameButton.getButtonText(), "A");
}

// Each entry points at a folder outside the preset folder: either a relative path that climbs out
// or an absolute path. The browser may show the entry's name, but the arrows and the name button
// must not list that folder, load from it or show any message box.
TEST (PresetBrowserArrows, ACurrentPresetOutsideThePresetFolderListsAndLoadsNothing)
{
    const juce::File home (testenv::temporaryHome());
    const auto presets = platform::presetsFolder();

    // Each entry leads to a folder outside the preset folder holding presets x and y.
    const std::pair<juce::String, juce::File> table[] = {
        { "../x", presets.getParentDirectory() },
        { "../../x", presets.getParentDirectory().getParentDirectory() },
        { home.getChildFile ("elsewhere/x").getFullPathName(), home.getChildFile ("elsewhere") },
    };

    for (const auto& [entry, outside] : table)
    {
        SCOPED_TRACE (entry);
        BrowserRig rig;
        statetest::writePreset (outside.getChildFile ("x.R46Preset"), statetest::stateText (statetest::paramXml (pThresholdSldr, "-2")));
        statetest::writePreset (outside.getChildFile ("y.R46Preset"), statetest::stateText (statetest::paramXml (pThresholdSldr, "-3")));
        // The entry is stored before the browser opens, so the browser picks it up when it is
        // built.
        rig.startProcessor();
        rig.setEntry (Globals::pPresetName, entry);
        auto& browser = rig.open();
        // Snapshots the processor state so that any later load would show up as a difference.
        const auto before = statetest::stateOf (*rig.processor);

        EXPECT_EQ (browser.presetNameButton.getButtonText(), "x");
        EXPECT_EQ (browser.currentPresetFile, outside.getChildFile ("x.R46Preset"));

        for (auto* arrow : { &browser.nextButton, &browser.previousButton })
        {
            browser.buttonClicked (arrow);

            EXPECT_EQ (statetest::stateOf (*rig.processor), before);
            EXPECT_EQ (browser.listModel.currentFolder, rig.folder);
            EXPECT_FALSE (browser.listModel.presetFiles.contains (outside.getChildFile ("y.R46Preset")));
        }

        // The name button shows the name and reveals nothing out there either.
        browser.presetNameButton.onClick();
        EXPECT_EQ (browser.presetNameButton.getButtonText(), "x");
        EXPECT_EQ (browser.listModel.currentFolder, rig.folder);
        EXPECT_EQ (browser.presetList.getNumSelectedRows(), 0);
        EXPECT_EQ (browser.tree.getSelectedItem (0), browser.superRootItem);
        EXPECT_EQ (statetest::stateOf (*rig.processor), before);
        EXPECT_TRUE (rig.boxes.boxes.empty());
    }
}

//==============================================================================
TEST (PresetBrowserNameButton, RevealsTheCurrentPresetsFolderAndRow)
{
    ThreePresets rig;
    rig.makeCurrent (rig.b);
    auto& browser = *rig.browser;
    // Moves the tree and the list away from Set first, so the name button's reveal can be seen to
    // happen.
    browser.rebuildTree ({});
    browser.listModel.setDirectory (rig.folder);

    browser.presetNameButton.onClick();

    ASSERT_NE (browser.tree.getSelectedItem (0), nullptr);
    EXPECT_EQ (browser.tree.getSelectedItem (0)->folder, rig.folder.getChildFile ("Set"));
    EXPECT_EQ (browser.listModel.currentFolder, rig.folder.getChildFile ("Set"));
    // B is row 1 of A, B and C.
    EXPECT_EQ (browser.presetList.getSelectedRow (0), 1);
}

TEST (PresetBrowserNameButton, AnEntryDifferingInCaseSelectsNoRow)
{
    ThreePresets rig;
    // The list holds "B", so a lower-case "b" does not match any row.
    rig.setEntry (Globals::pPresetName, "Set/b");
    auto& browser = *rig.browser;

    browser.presetNameButton.onClick();

    EXPECT_EQ (browser.presetNameButton.getButtonText(), "b");
    EXPECT_EQ (browser.presetList.getNumSelectedRows(), 0);

    // Where the file system ignores case, the file exists and its folder is
    // revealed; where it does not, the entry names no file and nothing is revealed.
    const bool foldsCase = rig.folder.getChildFile ("Set/b.R46Preset").existsAsFile();
    EXPECT_EQ (browser.listModel.currentFolder, foldsCase ? rig.folder.getChildFile ("Set") : rig.folder);
}

//==============================================================================
TEST (PresetBrowserFolders, FavouritesNodeListsTheFavouritesAndDisablesFolderOperations)
{
    // Marks C and then A, yet the rows come out as A then C, so the favourites list does not
    // follow the order of marking. The test also checks that folder operations are disabled in
    // favourites mode, and that clicking a row loads the preset and enables delete.
    ThreePresets rig;
    auto& browser = *rig.browser;
    rig.showFavourites ({ rig.c, rig.a });

    EXPECT_TRUE (browser.listModel.favoritesMode);
    EXPECT_EQ (rowNames (browser), juce::StringArray ("A", "C"));
    EXPECT_FALSE (browser.newFolderButton.isEnabled());
    EXPECT_FALSE (browser.deleteButton.isEnabled());

    browser.listModel.onPresetClicked (rig.c);
    EXPECT_TRUE (browser.deleteButton.isEnabled());
    EXPECT_FLOAT_EQ (rig.threshold(), -13.0f);

    // Unmarking a star while the favourites are shown takes its row away at once.
    browser.listModel.clearFavorite (rig.a);
    // Clearing a favourite does not refresh the list by itself; this call is what refreshes it,
    // and the list stays in favourites mode.
    browser.listModel.onFavoritesChanged (rig.a);
    EXPECT_TRUE (browser.listModel.favoritesMode);
    EXPECT_EQ (rowNames (browser), juce::StringArray ("C"));
    EXPECT_TRUE (browser.favoritesItem->isSelected());

    // Rebuilding on a real folder leaves favourites mode and enables the folder buttons again.
    browser.rebuildTree (rig.folder.getChildFile ("Set"));
    EXPECT_FALSE (browser.listModel.favoritesMode);
    EXPECT_TRUE (browser.newFolderButton.isEnabled());
    EXPECT_TRUE (browser.deleteButton.isEnabled());
}

TEST (PresetBrowserFolders, ARealFolderNamedFavIsAnOrdinaryFolder)
{
    BrowserRig rig;
    rig.preset ("FAV/Inside", -9.0f);
    auto& browser = rig.open();
    // Favourites is selected first, so the rebuild has to move the selection away from it to the
    // real folder FAV.
    browser.favoritesItem->setSelected (true, true);

    browser.rebuildTree (rig.folder.getChildFile ("FAV"));

    ASSERT_NE (browser.tree.getSelectedItem (0), nullptr);
    EXPECT_NE (browser.tree.getSelectedItem (0), browser.favoritesItem);
    EXPECT_FALSE (browser.listModel.favoritesMode);
    EXPECT_EQ (rowNames (browser), juce::StringArray ("Inside"));
    EXPECT_TRUE (browser.newFolderButton.isEnabled());
    EXPECT_TRUE (browser.deleteButton.isEnabled());
}

TEST (PresetBrowserFolders, RebuildingRevealsTheFolderOrLeavesTheSuperRootSelected)
{
    ThreePresets rig;
    auto& browser = *rig.browser;

    // An empty file selects the super root, the preset folder selects its root item, and a folder
    // that does not exist falls back to the super root.
    browser.rebuildTree ({});
    EXPECT_EQ (browser.tree.getNumSelectedItems(), 1);
    EXPECT_EQ (browser.tree.getSelectedItem (0), browser.superRootItem);

    browser.rebuildTree (rig.folder);
    EXPECT_EQ (browser.tree.getNumSelectedItems(), 1);
    EXPECT_EQ (browser.tree.getSelectedItem (0), browser.presetsRootItem);

    browser.rebuildTree (rig.folder.getChildFile ("Missing"));
    EXPECT_EQ (browser.tree.getSelectedItem (0), browser.superRootItem);

    // Items are sized by the next layout.
    browser.resized();
    MPresetManager::forEachSubtree (*browser.superRootItem, [] (MTreeViewItem& item) { EXPECT_EQ (item.itemHeight, 15); });
    // With the browser 481 wide this is (int)(144.3 + 14), which gives 158.
    EXPECT_EQ (browser.favoritesItem->itemWidth, (int) (0.3 * 481 + 14));
}

TEST (PresetBrowserFolders, ReplacedTreesAreFreedByALaterMessage)
{
    // An item that says when it goes.
    struct Sentinel : public MTreeViewItem
    {
        explicit Sentinel (bool& goneFlag) : MTreeViewItem ({}, {}),
                                             gone (goneFlag) {}
        ~Sentinel() override { gone = true; }
        bool& gone;
    };

    bool gone = false;
    BrowserRig rig;
    auto& browser = rig.open();
    browser.presetsRootItem->addSubItem (new Sentinel (gone));

    // The rebuild drops the old items but deletes them only when a later message runs, so they are
    // still alive right after the call.
    browser.rebuildTree (rig.folder);
    EXPECT_FALSE (gone) << "still reachable from the stack that asked for the rebuild";
    // Pumps messages until the sentinel's destructor has run.
    EXPECT_TRUE (testpump::until ([&] { return gone; }));

    // A browser destroyed before the message runs frees them itself.
    bool goneWithBrowser = false;
    browser.presetsRootItem->addSubItem (new Sentinel (goneWithBrowser));
    browser.rebuildTree ({});
    // Destroying the browser must delete the items still waiting, before their message gets to
    // run.
    rig.browser.reset();
    EXPECT_TRUE (goneWithBrowser);
    // Lets the message posted by the rebuild run after the browser is gone.
    testpump::until ([] { return false; }, 20);
}

//==============================================================================
TEST (PresetBrowserKeys, ListKeysMoveTheSelectionAndLoad)
{
    ThreePresets rig;
    auto& browser = *rig.browser;
    browser.rebuildTree (rig.folder.getChildFile ("Set"));
    auto& list = browser.presetList;

    // With nothing selected, down selects row 0 and loads A.
    list.keyPressed (key (juce::KeyPress::downKey));
    EXPECT_EQ (list.getSelectedRow (0), 0);
    EXPECT_FLOAT_EQ (rig.threshold(), -11.0f);

    // Shift does not stop the move: shift-down goes to row 1 and the plain down then reaches row
    // 2.
    list.keyPressed (key (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier));
    list.keyPressed (key (juce::KeyPress::downKey));
    EXPECT_EQ (list.getSelectedRow (0), 2);
    rig.setThreshold (-40.0f);
    // Down on the last row stays there but reloads C, which brings the threshold back from -40 to
    // -13.
    list.keyPressed (key (juce::KeyPress::downKey));
    EXPECT_EQ (list.getSelectedRow (0), 2);
    EXPECT_FLOAT_EQ (rig.threshold(), -13.0f) << "the last row is loaded again";

    list.selectRow (1);
    list.keyPressed (key (juce::KeyPress::upKey));
    EXPECT_EQ (list.getSelectedRow (0), 0);
    list.keyPressed (key (juce::KeyPress::upKey));
    EXPECT_EQ (list.getSelectedRow (0), 0);
    EXPECT_FLOAT_EQ (rig.threshold(), -11.0f);

    list.deselectAllRows();
    // Up with nothing selected also starts at row 0.
    list.keyPressed (key (juce::KeyPress::upKey));
    EXPECT_EQ (list.getSelectedRow (0), 0);

    browser.presetNameButton.onClick();
    ASSERT_TRUE (browser.closeButton.isVisible());
    // The name button has shown the browser, and Command+Return from the list hides it again.
    list.keyPressed (key (juce::KeyPress::returnKey, command));
    EXPECT_FALSE (browser.closeButton.isVisible());
}

TEST (PresetBrowserKeys, KeysInAnEmptyListLoadNothing)
{
    BrowserRig rig;
    rig.folder.getChildFile ("Empty").createDirectory();
    auto& browser = rig.open();
    // A favourite whose file does not exist must not add a row, so the favourites list stays empty
    // as well.
    browser.listModel.setFavorite (rig.folder.getChildFile ("Gone.R46Preset"));

    for (const bool favourites : { false, true })
    {
        SCOPED_TRACE (favourites ? "favourites" : "folder");

        if (favourites)
        {
            browser.favoritesItem->setSelected (true, true);
        }
        else
        {
            browser.rebuildTree (rig.folder.getChildFile ("Empty"));
        }

        ASSERT_EQ (browser.listModel.getNumRows(), 0);
        const auto before = statetest::stateOf (*rig.processor);
        // Reset to 0 so that any load triggered by the keys below would change it.
        browser.presetJustLoaded = 0;

        for (const int code : { juce::KeyPress::downKey, juce::KeyPress::upKey })
            browser.presetList.keyPressed (key (code));

        // Right moves focus from the tree into the list, but with no rows there is nothing to
        // load.
        browser.tree.keyPressed (key (juce::KeyPress::rightKey));

        EXPECT_EQ (statetest::stateOf (*rig.processor), before);
        EXPECT_EQ (browser.presetJustLoaded, 0);
        EXPECT_TRUE (rig.boxes.boxes.empty());
    }
}

TEST (PresetBrowserKeys, LeftAndRightMoveBetweenListAndTreeAndToggleDeleteInFavourites)
{
    ThreePresets rig;
    auto& browser = *rig.browser;
    rig.showFavourites ({ rig.b, rig.c });
    browser.presetList.selectRow (1);

    // In favourites mode, left from the list clears its selection, and without a selected preset
    // delete is disabled.
    browser.presetList.keyPressed (key (juce::KeyPress::leftKey));
    EXPECT_EQ (browser.presetList.getNumSelectedRows(), 0);
    EXPECT_FALSE (browser.deleteButton.isEnabled());

    rig.setThreshold (-40.0f);
    // Right from the tree selects row 0, which here is B, and loads it at -12.
    browser.tree.keyPressed (key (juce::KeyPress::rightKey));
    EXPECT_EQ (browser.presetList.getSelectedRow (0), 0);
    EXPECT_FLOAT_EQ (rig.threshold(), -12.0f);
    EXPECT_TRUE (browser.deleteButton.isEnabled());
}

TEST (PresetBrowserKeys, TreeKeysActOnlyWithoutModifiers)
{
    ThreePresets rig;
    auto& browser = *rig.browser;
    browser.rebuildTree (rig.folder);
    auto& tree = browser.tree;
    const auto lastRow = tree.getNumRowsInTree() - 1;

    // Shift+Home is ignored: the rebuild on the preset folder left its root selected, and it stays
    // selected.
    tree.keyPressed (key (juce::KeyPress::homeKey, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (tree.getSelectedItem (0), browser.presetsRootItem);

    tree.keyPressed (key (juce::KeyPress::endKey));
    EXPECT_EQ (tree.getSelectedItem (0), tree.getItemOnRow (lastRow));
    EXPECT_EQ (browser.listModel.currentFolder, rig.folder.getChildFile ("Set"));

    tree.keyPressed (key (juce::KeyPress::homeKey));
    // The first row is the favourites node, and selecting it switches the list to favourites mode.
    EXPECT_EQ (tree.getSelectedItem (0), browser.favoritesItem);
    EXPECT_TRUE (browser.listModel.favoritesMode);

    // Command+Down is ignored, while a plain down moves from favourites to the preset root.
    tree.keyPressed (key (juce::KeyPress::downKey, command));
    EXPECT_EQ (tree.getSelectedItem (0), browser.favoritesItem);
    tree.keyPressed (key (juce::KeyPress::downKey));
    EXPECT_EQ (tree.getSelectedItem (0), browser.presetsRootItem);
}

TEST (PresetBrowserKeys, CommandLettersAreTheBrowsersShortcuts)
{
    BrowserRig rig;
    auto& browser = rig.open();

    // Command with S, V or X is handled whatever the letter's case and whether or not Shift is
    // held; a letter without Command, or Command with another letter, is not handled.
    const std::pair<juce::KeyPress, bool> table[] = {
        { key ('S', command), true },
        { key ('S', command.withFlags (juce::ModifierKeys::shiftModifier)), true },
        { key ('s', command), true },
        { key ('V', command), true },
        { key ('x', command), true },
        { key ('S'), false },
        { key ('A', command), false },
    };

    for (const auto& [press, handled] : table)
        EXPECT_EQ (browser.keyPressed (press), handled) << press.getTextDescription();

    // The overload that also takes an originating component does not handle even Command+S.
    EXPECT_FALSE (browser.keyPressed (key ('S', command), &browser));
}

TEST (PresetBrowserKeys, CommandLettersSaveCutAndPasteTheSelectedPreset)
{
    ThreePresets rig;
    auto& browser = *rig.browser;
    const auto other = rig.folder.getChildFile ("Other");
    other.createDirectory();
    browser.onFolderSelected (rig.a.getParentDirectory());
    browser.presetList.selectRow (browser.listModel.indexOfFile (rig.a));
    // The browser is made visible so that hiding it after a save can be seen.
    browser.setPMVisibility (true);
    rig.setThreshold (-33.0f);

    // Without Command a letter writes nothing.
    const auto oldA = rig.a.loadFileAsString();
    EXPECT_FALSE (browser.keyPressed (key ('s')));
    EXPECT_EQ (rig.a.loadFileAsString(), oldA);

    // Command+S writes the processor's current state, with threshold -33, into the selected file A
    // and then hides the browser.
    EXPECT_TRUE (browser.keyPressed (key ('s', command)));
    auto written = statetest::presetXml (rig.a);
    ASSERT_NE (written, nullptr);
    EXPECT_FLOAT_EQ ((float) written->getChildByAttribute ("id", pThresholdSldr)->getDoubleAttribute ("value"), -33.0f);
    EXPECT_FALSE (browser.closeButton.isVisible());

    browser.presetList.selectRow (browser.listModel.indexOfFile (rig.b));
    // Cutting only marks B; the file stays where it is until it is pasted.
    EXPECT_TRUE (browser.keyPressed (key ('X', command)));
    EXPECT_TRUE (browser.hasCutItem);
    EXPECT_EQ (browser.cutItem, rig.b);
    EXPECT_TRUE (rig.b.existsAsFile());

    browser.onFolderSelected (other);
    // Pasting into Other moves B there and clears the cut mark, without showing any message box.
    EXPECT_TRUE (browser.keyPressed (key ('v', command)));
    EXPECT_FALSE (rig.b.exists());
    EXPECT_TRUE (other.getChildFile ("B.R46Preset").existsAsFile());
    EXPECT_FALSE (browser.hasCutItem);
    EXPECT_TRUE (rig.boxes.boxes.empty());
}
