/*
 * Tests MTreeViewItem on real folders. It checks which sub-folders are listed and in what order,
 * and how opening, closing and reopening rebuild a branch. It also covers how links and missing
 * paths are handled, when a click reports its folder, the accessibility names and the drawing of a
 * row. Most tests make folders with makePresetFolder and makeFolders and build a BrowserTree over
 * them. They then inspect children with childNames and findChild, or press rows with pressAt.
 */
#include "FolderTreeFixture.h"

using treetest::BrowserTree;
using treetest::childNames;
using treetest::findChild;
using Openness = MTreeViewItem::Openness;

TEST (FolderTreeItem, FolderWithoutVisibleSubFoldersHasNoMarkerAndIgnoresDoubleClicks)
{
    const auto presets = treetest::makePresetFolder();
    // Neither empty nor dotted has a visible sub-folder, because names starting with a dot are
    // hidden. For the same reason .hid itself is left out of the root's list.
    treetest::makeFolders (presets, { "empty", "dotted/.git", "dotted/.cache", ".hid/inner" });
    BrowserTree t (presets);

    EXPECT_EQ (childNames (*t.presetsRoot), juce::StringArray ({ "dotted", "empty" }));
    EXPECT_TRUE (t.presetsRoot->mightContainSubItems());

    for (auto* name : { "empty", "dotted" })
    {
        auto* item = findChild (*t.presetsRoot, name);
        ASSERT_NE (item, nullptr);
        EXPECT_FALSE (item->mightContainSubItems()) << name;
        EXPECT_EQ (item->getNumSubItems(), 0) << name;

        // A double-click on a row without a marker must leave its openness at the default.
        t.pressAt (t.rowCentre (*item), 2);
        EXPECT_EQ (item->getOpenness(), Openness::opennessDefault) << name;
    }
}

TEST (FolderTreeItem, SubFoldersAreListedInFolderOrderAndOpenAllTheWayDown)
{
    const auto presets = treetest::makePresetFolder();
    const juce::String unicodeName (juce::CharPointer_UTF8 ("\xc3\x9cn\xc3\xaf"
                                                            "c\xc3\xb8"
                                                            "d\xc3\xa9 \xe9\x9f\xb3"));
    // The names check natural order (Track 2 before Track 10), order without regard to case (A,
    // b), the hiding of a dotted folder, and a deep chain that must open level by level.
    treetest::makeFolders (presets, { "Track 10", "Track 2", "b", "A/one/two/three", ".hid", "v1.2 final" });
    ASSERT_TRUE (presets.getChildFile (unicodeName).createDirectory().wasOk());
    BrowserTree t (presets);

    // The unicode name sorts last, after every ASCII name.
    EXPECT_EQ (childNames (*t.presetsRoot),
               juce::StringArray ("A", "b", "Track 2", "Track 10", "v1.2 final", unicodeName));

    auto* level = findChild (*t.presetsRoot, "A");

    // With default openness on, each level from A down to three is open and has been listed.
    for (auto* name : { "one", "two", "three" })
    {
        ASSERT_NE (level, nullptr);
        EXPECT_TRUE (level->isOpen());
        level = findChild (*level, name);
    }

    ASSERT_NE (level, nullptr);
    EXPECT_EQ (level->folder, presets.getChildFile ("A/one/two/three"));
}

TEST (FolderTreeItem, ReopeningAFolderRebuildsItsBranchUnselectedAndOpen)
{
    const auto presets = treetest::makePresetFolder();
    treetest::makeFolders (presets, { "a/b/c", "a/x" });
    BrowserTree t (presets);

    auto* a = findChild (*t.presetsRoot, "a");
    // Changes made before the reopen: b is closed, x is selected and a new folder is made on disk.
    findChild (*a, "b")->setOpenness (Openness::opennessClosed);
    findChild (*a, "x")->setSelected (true, true);
    treetest::makeFolders (presets, { "a/new" });

    a->setOpenness (Openness::opennessClosed);
    EXPECT_EQ (a->getNumSubItems(), 2) << "closing keeps the children";
    a->setOpenness (Openness::opennessOpen);

    // Reopening lists the disk again, so new appears in order between b and x.
    EXPECT_EQ (childNames (*a), juce::StringArray ({ "b", "new", "x" }));
    // The rebuilt children are new items, so the selection on x is gone.
    EXPECT_EQ (a->countSelectedItemsRecursively (-1), 0);
    // b is open again even though it was closed, because it is rebuilt with the default openness.
    EXPECT_TRUE (findChild (*a, "b")->isOpen());
    EXPECT_EQ (childNames (*findChild (*a, "b")), juce::StringArray ({ "c" }));
}

TEST (FolderTreeItem, ARealFavFolderIsAnOrdinaryFolderAndShowsOnce)
{
    const auto presets = treetest::makePresetFolder();
    treetest::makeFolders (presets, { "FAV/inner", "a" });
    BrowserTree t (presets);

    // Closing and reopening twice checks that listing again never adds FAV a second time.
    for (int i = 0; i < 2; ++i)
    {
        t.presetsRoot->setOpenness (Openness::opennessClosed);
        t.presetsRoot->setOpenness (Openness::opennessOpen);
    }

    // FAV sorts after a because the comparison ignores case.
    EXPECT_EQ (childNames (*t.presetsRoot), juce::StringArray ({ "a", "FAV" }));
    EXPECT_EQ (childNames (*findChild (*t.presetsRoot, "FAV")), juce::StringArray ({ "inner" }));

    // The favourites node stands for that folder's path but never shows its sub-folders.
    t.pressAt ({ 7, t.favorites->getItemPosition (true).getCentreY() });
    t.pressAt ({ 7, t.favorites->getItemPosition (true).getCentreY() });
    // After both presses the node still has no sub-items and still stands for the real FAV folder.
    EXPECT_EQ (t.favorites->getNumSubItems(), 0);
    EXPECT_EQ (t.favorites->folder, presets.getChildFile ("FAV"));
}

TEST (FolderTreeItem, FolderLinksShowWithoutChildren)
{
    const auto presets = treetest::makePresetFolder();
    const auto outside = presets.getSiblingFile ("Elsewhere");
    treetest::makeFolders (presets, { "a", "b", "c", "d", "e/inner" });
    treetest::makeFolders (outside, { "deep/deeper" });

    // a/loop leads to the presets folder itself, b/self to its own parent, c/out outside the tree,
    // c/root to the file-system root, and d/link to the folder e inside the tree.
    ASSERT_TRUE (presets.createSymbolicLink (presets.getChildFile ("a/loop"), true));
    ASSERT_TRUE (presets.getChildFile ("b").createSymbolicLink (presets.getChildFile ("b/self"), true));
    ASSERT_TRUE (outside.createSymbolicLink (presets.getChildFile ("c/out"), true));
    ASSERT_TRUE (juce::File ("/").createSymbolicLink (presets.getChildFile ("c/root"), true));
    ASSERT_TRUE (presets.getChildFile ("e").createSymbolicLink (presets.getChildFile ("d/link"), true));

    BrowserTree t (presets);

    // Each link that leads back up, outside the tree or to the root is shown as a leaf, with no
    // children and no marker.
    for (auto* path : { "a/loop", "b/self", "c/out", "c/root" })
    {
        const juce::String p (path);
        auto* item = findChild (*findChild (*t.presetsRoot, p.upToFirstOccurrenceOf ("/", false, false)),
                                p.fromFirstOccurrenceOf ("/", false, false));
        ASSERT_NE (item, nullptr) << path;
        EXPECT_EQ (item->getNumSubItems(), 0) << path;
        EXPECT_FALSE (item->mightContainSubItems()) << path;
    }

    // A link to a folder inside the tree shows without children too: the
    // folder it leads to is shown, once, where it lies.
    EXPECT_EQ (findChild (*findChild (*t.presetsRoot, "d"), "link")->getNumSubItems(), 0);
    EXPECT_EQ (childNames (*findChild (*t.presetsRoot, "e")), juce::StringArray ({ "inner" }));

    // Refreshing and searching through the links ends too.
    t.presetsRoot->refreshWholeTreeAndSelect (presets);
    // A synchronous refresh that selects the presets folder must finish and leave that folder
    // selected.
    EXPECT_TRUE (t.presetsRoot->isSelected());

    // Two asynchronous refreshes are posted, first for a missing folder and then for e/inner.
    // After both run, e/inner is the one selected.
    t.presetsRoot->refreshEntireTreeAsyncSelect (presets.getChildFile ("missing"));
    t.presetsRoot->refreshEntireTreeAsyncSelect (presets.getChildFile ("e/inner"));
    treetest::runPostedCalls();
    ASSERT_NE (t.tree.getSelectedItem (0), nullptr);
    EXPECT_EQ (t.tree.getSelectedItem (0)->folder, presets.getChildFile ("e/inner"));
}

TEST (FolderTreeItem, APathThatIsAFileOrMissingHasNoChildren)
{
    const auto presets = treetest::makePresetFolder();
    const auto file = presets.getChildFile ("notes.txt");
    ASSERT_TRUE (file.replaceWithText ("x"));

    // A plain file and a path that does not exist both give a leaf that stays empty when opened.
    for (const auto& path : { file, presets.getChildFile ("missing") })
    {
        MTreeViewItem item (path, nullptr);
        EXPECT_FALSE (item.mightContainSubItems());
        item.itemOpennessChanged (true);
        EXPECT_EQ (item.getNumSubItems(), 0);
    }
}

TEST (FolderTreeItem, ClicksReportTheFolderAsOftenAsTheBrowserExpects)
{
    const auto presets = treetest::makePresetFolder();
    treetest::makeFolders (presets, { "a", "b" });
    BrowserTree t (presets);

    auto* a = findChild (*t.presetsRoot, "a");
    auto* b = findChild (*t.presetsRoot, "b");
    const auto aPath = a->folder.getFullPathName();
    // Builds a list of one text repeated, for comparison with selections.
    const auto repeated = [] (const juce::String& text, int times) {
        juce::StringArray result;

        for (int i = 0; i < times; ++i)
            result.add (text);

        return result;
    };

    t.selections.clear();
    t.pressAt (t.rowCentre (*a));
    EXPECT_EQ (t.selections, repeated (aPath, 1)) << "press on an unselected row";
    EXPECT_TRUE (a->isSelected());

    t.selections.clear();
    t.pressAt (t.rowCentre (*a));
    EXPECT_EQ (t.selections, juce::StringArray()) << "press on the selected row: the list shows it already";

    t.selections.clear();
    // Selecting in code reports the folder too, once, and deselects a.
    b->setSelected (true, true);
    EXPECT_EQ (t.selections, repeated (b->folder.getFullPathName(), 1));
    EXPECT_FALSE (a->isSelected());

    t.selections.clear();
    // Moving up one row from b selects a and reports it once.
    t.tree.moveSelectedRow (-1);
    EXPECT_EQ (t.selections, repeated (aPath, 1)) << "a keyboard move";
}

TEST (FolderTreeItem, AccessibilityNamesGiveLevelAndRow)
{
    const auto presets = treetest::makePresetFolder();
    treetest::makeFolders (presets, { "a/inner", "b" });
    BrowserTree t (presets);

    // Names count the level and the row among siblings from 0. The hidden super root adds no
    // level, so favourites and the presets root are both at level 0.
    EXPECT_EQ (t.favorites->getAccessibilityName(), "Level 0 row 0");
    EXPECT_EQ (t.presetsRoot->getAccessibilityName(), "Level 0 row 1");
    EXPECT_EQ (t.presetsRoot->getSubItem (0)->getAccessibilityName(), "Level 1 row 0");
    EXPECT_EQ (t.presetsRoot->getSubItem (1)->getAccessibilityName(), "Level 1 row 1");
    EXPECT_EQ (t.presetsRoot->getSubItem (0)->getSubItem (0)->getAccessibilityName(), "Level 2 row 0");
    // An item that belongs to no tree is level 0, row 0.
    EXPECT_EQ (MTreeViewItem (presets, nullptr).getAccessibilityName(), "Level 0 row 0");
}

TEST (FolderTreeItem, AddSubItemAppendsForPositionsOutsideTheList)
{
    treetest::PlainItem root ("root");
    // Positions -1 and 7 lie outside the list and append, 0 inserts at the front, and a null item
    // is ignored.
    root.addSubItem (new treetest::PlainItem ("a"), -1);
    root.addSubItem (new treetest::PlainItem ("b"), 7);
    root.addSubItem (new treetest::PlainItem ("c"), 0);
    root.addSubItem (nullptr, 0);

    EXPECT_EQ (childNames (root), juce::StringArray ({ "c", "a", "b" }));
    // An appended item gets the root as its parent.
    EXPECT_EQ (root.getSubItem (2)->getParentItem(), &root);
}

TEST (FolderTreeItem, RowIsDrawnWithGuideLineSelectionFillAndLabel)
{
    const auto presets = treetest::makePresetFolder();
    treetest::makeFolders (presets, { "Folder" });
    BrowserTree t (presets);
    auto* item = findChild (*t.presetsRoot, "Folder");

    const auto draw = [item] (bool selected) {
        // Sets the selected flag directly, then paints the row into a freshly cleared 120 x 20
        // image.
        item->selected = selected;
        juce::Image image (juce::Image::ARGB, 120, 20, true);
        juce::Graphics g (image);
        item->paintItem (g, 120, 20);
        return image;
    };

    const auto plain = draw (false);
    const auto selectedRow = draw (true);

    // Guide line centred on x = trunc(indent / 2) = 7, white at alpha 0x66.
    EXPECT_NEAR (plain.getPixelAt (6, 10).getAlpha() + plain.getPixelAt (7, 10).getAlpha(), 0x66, 3);
    // The line's alpha is split over pixels 6 and 7, but its colour is white, so pixel 7 carries
    // full red.
    EXPECT_EQ (plain.getPixelAt (7, 10).getRed(), 0xff);
    // Pixels 3 and 9, on either side of the line, stay empty.
    EXPECT_EQ (plain.getPixelAt (3, 10).getAlpha(), 0);
    EXPECT_EQ (plain.getPixelAt (9, 10).getAlpha(), 0);

    // The selection fills the whole row, light grey at half alpha, drawn over the guide line.
    EXPECT_GT (selectedRow.getPixelAt (7, 10).getAlpha(), 0x80);

    // Points away from the line, one at the left and one near the right end, show the fill alone.
    for (auto p : { juce::Point<int> (3, 10), juce::Point<int> (118, 1) })
        EXPECT_TRUE (treetest::isNear (selectedRow.getPixelAt (p.x, p.y), juce::Colours::lightgrey.withAlpha ((juce::uint8) 0x80)))
            << p.toString();

    // The label starts at indent + 5 = 19.
    const auto hasTextIn = [&plain] (int fromX, int toX) {
        // Looks for any pixel more than half opaque in columns fromX to toX - 1, which is taken as
        // a sign of drawn text.
        for (int x = fromX; x < toX; ++x)
            for (int y = 0; y < 20; ++y)
                if (plain.getPixelAt (x, y).getAlpha() > 0x80)
                    return true;

        return false;
    };

    // Columns 8 to 18 lie between the guide line and the label, so they hold no text.
    EXPECT_FALSE (hasTextIn (8, 19));
    EXPECT_TRUE (hasTextIn (19, 40));
}
