/*
 * Tests MTreeView as a component: keyboard selection moves, key routing through onKey, mouse hits
 * on a row's marker strip and body, drop targets and their highlights, which rows get components,
 * painting of the frame and row fills, accessibility and drag images. Most tests use
 * treetest::PlainTree, whose rows are 20 pixels high with an indent of 14. They call
 * treetest::runPostedCalls after building rows so the rows are laid out before anything is
 * measured.
 */
#include "FolderTreeFixture.h"

using treetest::PlainItem;
using treetest::PlainTree;
using Openness = MTreeViewItem::Openness;

namespace
{
    // -1 stands for no selection; otherwise the row number of the first selected item.
    int selectedRow (MTreeView& tree)
    {
        auto* item = tree.getSelectedItem (0);
        return item != nullptr ? item->getRowNumberInTree() : -1;
    }

    juce::DragAndDropTarget::SourceDetails dragAt (juce::Point<int> p)
    {
        // A drag whose description is "drag", with no source component, at p.
        return { juce::var ("drag"), nullptr, p };
    }
}

TEST (FolderTreeView, SelectionMovesStayWithinTheRows)
{
    // A 200 × 60 tree with five rows of 20 gives content 100 pixels tall, more than fits, so
    // selecting the last row has to scroll.
    PlainTree t (200, 60);

    for (auto* name : { "r0", "r1", "r2", "r3", "r4" })
        t.root.add (name);

    treetest::runPostedCalls();
    ASSERT_EQ (t.tree.getNumRowsInTree(), 5);

    t.tree.moveSelectedRow (1);
    EXPECT_EQ (selectedRow (t.tree), 1) << "nothing selected + Down";

    t.tree.clearSelectedItems();
    t.tree.moveSelectedRow (-1);
    EXPECT_EQ (selectedRow (t.tree), 0) << "nothing selected + Up";

    t.tree.moveSelectedRow (-1);
    EXPECT_EQ (selectedRow (t.tree), 0) << "Up on the first row";

    // A huge step is clamped to the last row, which is how End is expressed here; the negative one
    // further down stands for Home.
    t.tree.moveSelectedRow (0x3fffffff);
    EXPECT_EQ (selectedRow (t.tree), 4) << "End";
    // The scroll puts the last row's bottom at the bottom of the view: the content height 100
    // minus the visible height.
    EXPECT_EQ (t.tree.getViewport()->getViewPositionY(), 100 - t.tree.getViewport()->getMaximumVisibleHeight())
        << "the last row scrolled into view";

    t.tree.moveSelectedRow (1);
    EXPECT_EQ (selectedRow (t.tree), 4) << "Down on the last row";

    // Page moves are clamped to the last row like single steps.
    t.tree.moveByPages (1);
    EXPECT_EQ (selectedRow (t.tree), 4) << "Page Down on the last row";

    t.tree.moveSelectedRow (-0x3fffffff);
    EXPECT_EQ (selectedRow (t.tree), 0) << "Home";
    EXPECT_EQ (t.tree.getViewport()->getViewPositionY(), 0);

    t.tree.moveByPages (1);
    EXPECT_EQ (selectedRow (t.tree), 2) << "Page Down moves by the tree's height";
    EXPECT_EQ (t.tree.getNumSelectedItems(), 1);

    t.tree.clearSelectedItems();
    // toggleOpenSelectedItem reports whether it toggled anything, so with no selection it returns
    // false.
    EXPECT_FALSE (t.tree.toggleOpenSelectedItem()) << "nothing selected";
}

TEST (FolderTreeView, ReturnTogglesOnlyFoldersThatMightHaveChildren)
{
    const auto presets = treetest::makePresetFolder();
    treetest::makeFolders (presets, { "a/b" });
    treetest::BrowserTree t (presets);

    t.favorites->setSelected (true, true);
    // The favourites node cannot hold children, so Return neither toggles it nor moves its
    // openness off the default.
    EXPECT_FALSE (t.tree.toggleOpenSelectedItem());
    EXPECT_EQ (t.favorites->getOpenness(), Openness::opennessDefault);

    auto* a = treetest::findChild (*t.presetsRoot, "a");
    a->setSelected (true, true);
    // Each call flips a, which has the child b, and returns true.
    EXPECT_TRUE (t.tree.toggleOpenSelectedItem());
    EXPECT_FALSE (a->isOpen());
    EXPECT_TRUE (t.tree.toggleOpenSelectedItem());
    EXPECT_TRUE (a->isOpen());
}

TEST (FolderTreeView, EveryKeyGoesToOnKeyAndOnlyCommandKeysItLeavesGoFurther)
{
    PlainTree t;
    // Navigation keys, which the tree always consumes, and Command-S, which it consumes only when
    // onKey says so.
    const juce::KeyPress plain[] = { juce::KeyPress (juce::KeyPress::downKey), juce::KeyPress (juce::KeyPress::pageDownKey) };
    const juce::KeyPress commandS ('s', juce::ModifierKeys::commandModifier, 's');

    for (const auto& key : plain)
    {
        EXPECT_TRUE (t.tree.keyPressed (key)) << "without onKey";
        EXPECT_TRUE (t.tree.getViewport()->keyPressed (key)) << "the viewport hands the key to the tree";
    }

    EXPECT_FALSE (t.tree.keyPressed (commandS)) << "without onKey";

    juce::Array<juce::KeyPress> received;
    bool answer = false;
    // onKey records every key and returns the current answer, which the test flips between
    // presses.
    t.tree.onKey = [&] (const juce::KeyPress& key) { received.add (key); return answer; };

    for (const auto& key : plain)
        EXPECT_TRUE (t.tree.keyPressed (key)) << "whatever onKey answers";

    EXPECT_FALSE (t.tree.keyPressed (commandS));
    answer = true;
    EXPECT_TRUE (t.tree.keyPressed (commandS));

    // Four keys reached onKey: the two navigation keys and both Command-S presses, the first of
    // which sits at index 2.
    EXPECT_EQ (received.size(), 4);
    EXPECT_EQ (received[2], commandS);
}

TEST (FolderTreeView, MouseMarkerStripTogglesLeftOfItDoesNothingBodySelects)
{
    PlainTree t;
    auto* folder = t.root.add ("folder", true);
    auto* inner = folder->add ("inner", true);
    inner->add ("leaf");
    treetest::runPostedCalls();

    // inner is on level 1: its row starts at 2 indents (28), its marker strip is [14, 28).
    const auto y = inner->y + 10;

    struct Row
    {
        int x;
        bool toggles;
        bool selects;
    };

    // x = 5 lies left of the strip, 14 and 27 at its two ends and 40 in the body; each row gives
    // the expected outcome of one press.
    for (const auto& row : { Row { 5, false, false }, Row { 14, true, false }, Row { 27, true, false }, Row { 40, false, true } })
    {
        // The openness is read before every press, because a toggle in one row leaves it changed
        // for the next.
        const auto wasOpen = inner->isOpen();
        t.tree.clearSelectedItems();
        // Selection and recorded clicks are reset so each press is judged alone.
        inner->clickedAt.clear();

        treetest::pressAt (t.tree, { row.x, y });

        EXPECT_EQ (inner->isOpen() != wasOpen, row.toggles) << row.x;
        EXPECT_EQ (inner->isSelected(), row.selects) << row.x;
        EXPECT_EQ (inner->clickedAt.size(), row.selects ? 1 : 0) << row.x;
    }

    // Only the body press at x 40 is recorded: 40 minus the row's start at 28 gives 12, and 10 is
    // the offset into the row.
    EXPECT_EQ (inner->clickedAt[0], juce::Point<int> (40 - 28, 10)) << "relative to the item's top-left";
}

TEST (FolderTreeView, InsertPointFollowsTheRowPart)
{
    PlainTree t (200, 200);
    auto* a = t.root.add ("a", true);
    a->add ("a1");
    // a is closed, so its child takes no row, which gives the layout noted below.
    a->setOpenness (Openness::opennessClosed);
    auto* b = t.root.add ("b", true);
    b->add ("b1");
    b->add ("b2");
    auto* c = t.root.add ("c");
    treetest::runPostedCalls();

    // Rows of 20: a 0, b 20, b1 40, b2 60, c 80.
    ASSERT_EQ (c->y, 80);

    struct Row
    {
        juce::Point<int> point;
        MTreeViewItem* target;
        int index;
        const char* what;
    };

    // Where the row's place would offer the invisible root, which takes no
    // drop, the top-level row under the pointer is the target.
    const Row rows[] = {
        { { 40, 10 }, a, 0, "middle half of a closed folder" },
        { { 40, 2 }, a, 0, "top quarter of a top-level row" },
        { { 40, 18 }, a, 0, "bottom quarter of a top-level row" },
        { { 40, 30 }, b, 0, "a top-level open folder with children" },
        { { 40, 42 }, b, 0, "top quarter of an inner row: its parent" },
        { { 40, 90 }, c, 0, "middle half of a folder without children" },
        { { 40, 75 }, b, 2, "lower half of a last child, right of its indent" },
        { { 10, 75 }, b, 0, "lower half of a last child, left of its indent: its top-level parent" },
        { { 40, 150 }, &t.root, 3, "below the last row" },
    };

    // The point is passed both as the position and inside the drag details. insertIndex is the
    // child index the drop would take: 2 under b places it after b1 and b2, and 3 under the root
    // places it after a, b and c.
    for (const auto& row : rows)
    {
        const auto insertPoint = t.tree.getInsertPosition (row.point, {}, dragAt (row.point));
        EXPECT_EQ (insertPoint.item, row.target) << row.what;
        EXPECT_EQ (insertPoint.insertIndex, row.index) << row.what;
    }

    c->interested = false;
    EXPECT_EQ (t.tree.getInsertPosition ({ 40, 88 }, {}, dragAt ({ 40, 88 })).item, &t.root)
        << "a folder that is not interested gives way to its parent, which refuses";
}

TEST (FolderTreeView, DropsReachTheTargetOnlyWhenItIsInterested)
{
    PlainTree t (200, 200);
    auto* a = t.root.add ("a");
    auto* c = t.root.add ("c");
    treetest::runPostedCalls();

    // Entering over c, the second row, adds two highlight components beside the viewport.
    t.tree.itemDragEnter (dragAt ({ 40, 30 }));
    EXPECT_EQ (t.tree.getNumChildComponents(), 3) << "viewport and both highlights";

    t.tree.itemDropped (dragAt ({ 40, 30 }));
    // The middle of c, a folder without children, takes the drop at child index 0.
    EXPECT_EQ (c->droppedAt, juce::Array<int> ({ 0 }));
    EXPECT_EQ (t.tree.getNumChildComponents(), 1) << "a drop hides the highlights";

    // A file drop at y 10 reaches a, the first row, through filesDropped.
    t.tree.filesDropped ({ "/tmp/x.R46Preset" }, 40, 10);
    EXPECT_EQ (a->filesDroppedAt, juce::Array<int> ({ 0 }));

    a->interested = false;
    // With both a and the root uninterested, no target is left for a point over a.
    t.root.interested = false;
    t.tree.itemDragMove (dragAt ({ 40, 10 }));
    EXPECT_EQ (t.tree.getNumChildComponents(), 1) << "no highlight without an interested target";
    t.tree.itemDropped (dragAt ({ 40, 10 }));
    EXPECT_TRUE (a->droppedAt.isEmpty());
}

TEST (FolderTreeView, DeletedItemsLeaveNoRowsOrHighlights)
{
    PlainTree t (200, 200);
    t.root.add ("a");
    // doomed has a child, so deleting it removes two rows at once.
    auto* doomed = t.root.add ("doomed", true);
    doomed->add ("child");
    treetest::runPostedCalls();
    ASSERT_EQ (t.numRowComponents(), 3);

    // A drag at y 50 targets the child row, 40 to 60, which lies inside the folder about to be
    // deleted.
    t.tree.itemDragMove (dragAt ({ 40, 50 }));
    ASSERT_EQ (t.tree.getNumChildComponents(), 3);

    // The pointer is over the doomed folder's marker.
    auto& content = *t.tree.getViewport()->getViewedComponent();
    const auto now = juce::Time::getCurrentTime();
    content.mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 30.0f }, {}, 1.0f, 0.0f,
                                         0.0f, 0.0f, 0.0f, &content, &content, now, { 5.0f, 30.0f }, now, 0, false));

    // The doomed folder is also selected, so deleting it must clear the selection as well.
    doomed->setSelected (true, true);
    // Taking the item out of subItems and then deleting it is enough for its rows, the highlights
    // of a target inside it and the selection to go.
    std::unique_ptr<MTreeViewItem> removed (t.root.subItems.removeAndReturn (1));
    removed.reset();

    EXPECT_EQ (t.numRowComponents(), 1);
    EXPECT_EQ (t.tree.getNumChildComponents(), 1) << "the highlight of the deleted target is gone";
    EXPECT_EQ (t.tree.getSelectedItem (0), nullptr);

    // After posted calls run, a move over a's marker must not bring back rows for the deleted
    // folder.
    treetest::runPostedCalls();
    content.mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 10.0f }, {}, 1.0f, 0.0f,
                                         0.0f, 0.0f, 0.0f, &content, &content, now, { 5.0f, 10.0f }, now, 0, false));
    EXPECT_EQ (t.numRowComponents(), 1);
}

TEST (FolderTreeView, OnlyRowsInViewAndTwoEitherSideHaveComponents)
{
    PlainTree t (200, 100);

    // Thirty rows of 20 in a 100-pixel view, so only a window of them gets components.
    for (int i = 0; i < 30; ++i)
        t.root.add ("row " + juce::String (i));

    treetest::runPostedCalls();
    EXPECT_EQ (t.numRowComponents(), 8) << "rows 0 to 5 touch the view, plus 2 below";

    // The window of row components follows the scroll once posted calls run.
    t.tree.getViewport()->setViewPosition (0, 200);
    treetest::runPostedCalls();
    EXPECT_EQ (t.numRowComponents(), 11) << "rows 9 to 15 touch the view, plus 2 either side";
}

TEST (FolderTreeView, FrameAndRowFillsAreDrawnAsTheBrowserShowsThem)
{
    PlainTree t (120, 80);
    t.root.add ("r0");
    t.root.add ("r1");
    t.root.add ("r2")->setSelected (true, true);
    // Distinct colours for odd, even and selected rows make each fill identifiable by exact pixel
    // value.
    t.tree.setColour (juce::TreeView::oddItemsColourId, juce::Colours::red);
    t.tree.setColour (juce::TreeView::evenItemsColourId, juce::Colours::green);
    t.tree.setColour (juce::TreeView::selectedItemBackgroundColourId, juce::Colours::blue);
    treetest::runPostedCalls();

    const auto image = t.tree.createComponentSnapshot (t.tree.getLocalBounds(), true, 1.0f);
    // At y 70, below the three rows, only the tree's own background shows.
    const auto background = image.getPixelAt (5, 70);

    // Black, then dark grey at half alpha.
    EXPECT_TRUE (treetest::isNear (background, juce::Colours::black.interpolatedWith (juce::Colours::darkgrey, 128.0f / 255.0f)))
        << background.toDisplayString (true);

    // Frame: top, left and bottom edges; the right edge lies outside.
    for (auto p : { juce::Point<int> (60, 0), juce::Point<int> (0, 70), juce::Point<int> (60, 79) })
        EXPECT_GT (image.getPixelAt (p.x, p.y).getBrightness(), background.getBrightness() + 0.2f) << p.toString();

    EXPECT_TRUE (treetest::isNear (image.getPixelAt (119, 70), background));

    // Rows from their indent on: even rows take 0x1000504, odd rows 0x1000505, the selected row 0x1000503.
    EXPECT_EQ (image.getPixelAt (30, 10), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (30, 30), juce::Colours::green);
    EXPECT_EQ (image.getPixelAt (30, 50), juce::Colours::blue);
    EXPECT_TRUE (treetest::isNear (image.getPixelAt (10, 10), background)) << "left of the indent";
}

TEST (FolderTreeView, ARowNarrowerThanItIsTallIsClippedToASquareButItsMarkerIsNot)
{
    PlainTree t (60, 200);
    LookAndFeel_MTree look;
    // The look is reset to nullptr at the end because it is declared after t and so is destroyed
    // first, while t would still point to it.
    t.tree.setLookAndFeel (&look);
    auto* tall = t.root.add ("tall", true);
    tall->add ("child");
    tall->setOpenness (Openness::opennessClosed);
    t.tree.setColour (juce::TreeView::oddItemsColourId, juce::Colours::red);
    treetest::runPostedCalls();

    // Row components span the content, here the tree's 60 pixels.
    tall->itemHeight = 150;
    tall->itemWidth = 0;
    t.root.itemWidth = 0;
    // Setting the indent and calling resized lays out the new height and widths before the
    // snapshot.
    t.tree.setIndentSize (14);
    t.tree.resized();
    treetest::runPostedCalls();
    ASSERT_EQ (t.tree.getViewport()->getViewedComponent()->getWidth(), 60);

    const auto image = t.tree.createComponentSnapshot (t.tree.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (image.getPixelAt (20, 55), juce::Colours::red);
    EXPECT_NE (image.getPixelAt (20, 65), juce::Colours::red) << "below y = the row's width";

    // The marker (depth 0: x 0 to 14, centred on the row's middle at 75) is drawn in full.
    auto markerPixels = 0;

    // Bright pixels in the marker's columns from y 60 on, below the fill's square, show that the
    // marker is drawn beyond the clip.
    for (int y = 60; y < 150; ++y)
        for (int x = 0; x < 14; ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.8f)
                ++markerPixels;

    EXPECT_GT (markerPixels, 5);
    t.tree.setLookAndFeel (nullptr);
}

TEST (FolderTreeView, AccessibilityClientsSeeATableOfRows)
{
    PlainTree t;
    t.root.add ("a")->add ("a1");
    t.root.add ("b");
    treetest::runPostedCalls();

    // The handler presents the tree as a one-column table with a row for each visible item: a, a1
    // and b, so a starts out open.
    auto handler = t.tree.createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::tree);
    ASSERT_NE (handler->getTableInterface(), nullptr);
    EXPECT_EQ (handler->getTableInterface()->getNumRows(), 3);
    EXPECT_EQ (handler->getTableInterface()->getNumColumns(), 1);

    // Without a root item the table interface still exists and reports zero rows.
    MTreeView empty;
    EXPECT_EQ (empty.createAccessibilityHandler()->getTableInterface()->getNumRows(), 0);
    EXPECT_EQ (empty.getIndentSize(), 8);
}

// A dragged folder carries a picture of its row: its name in light letters on
// the tree's dark background, opaque enough to read over a light window.
TEST (FolderTreeView, ADraggedRowsPictureShowsTheRow)
{
    const auto presets = treetest::makePresetFolder();
    treetest::makeFolders (presets, { "A folder with a long name" });
    treetest::BrowserTree t (presets);
    // Clearing the presets root's children and signalling it as opened rebuilds them from disk;
    // posted calls then lay the rows out.
    t.presetsRoot->clearSubItems();
    t.presetsRoot->itemOpennessChanged (true);
    treetest::runPostedCalls();
    auto* a = treetest::findChild (*t.presetsRoot, "A folder with a long name");
    ASSERT_NE (a, nullptr);
    a->setSelected (true, true);

    for (const auto scale : { 1.0f, 2.0f })
    {
        // At each scale the picture is expected to be exactly the row's height times the scale,
        // rounded.
        const auto image = t.tree.createDragImage (*a, scale);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getHeight(), juce::roundToInt ((float) a->itemHeight * scale));

        // clear counts pixels below alpha 0xb0, light those brighter than 0.8 and dark those below
        // 0.5; no pixel may be clear, and dark ones must exceed a third of the area.
        int light = 0, dark = 0, clear = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                clear += pixel.getAlpha() < 0xb0 ? 1 : 0;
                light += pixel.getBrightness() > 0.8f ? 1 : 0;
                dark += pixel.getBrightness() < 0.5f ? 1 : 0;
            }

        EXPECT_EQ (clear, 0) << scale;
        EXPECT_GT (light, 10) << "the name's letters, at " << scale;
        EXPECT_GT (dark, image.getWidth() * image.getHeight() / 3) << "the background, at " << scale;
    }
}
