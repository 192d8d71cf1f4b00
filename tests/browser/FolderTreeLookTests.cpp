/*
 * Checks how the browser's folder tree is drawn: the chevron geometry from
 * LookAndFeel_MTree::createChevron, its hover brightening, the favourites row's yellow label and
 * selection fill, and the hidden super root that holds the favourites node and the presets root.
 * The drawing tests paint into cleared ARGB images and read pixels back, so what they expect are
 * colours and alpha levels.
 */
#include "FolderTreeFixture.h"

namespace
{
    // Keeps only the points that start a subpath or end a straight line, so the chevron's open
    // polyline becomes a plain list of corners; curve and close elements are skipped.
    std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
    {
        std::vector<juce::Point<float>> points;
        juce::Path::Iterator i (path);

        while (i.next())
            if (i.elementType == juce::Path::Iterator::startNewSubPath || i.elementType == juce::Path::Iterator::lineTo)
                points.emplace_back (i.x1, i.y1);

        return points;
    }

    void expectPoints (const juce::Path& path, std::vector<juce::Point<float>> expected)
    {
        const auto actual = pointsOf (path);
        // An assert rather than an expect, because the loop below indexes both vectors up to the
        // actual size.
        ASSERT_EQ (actual.size(), expected.size());

        for (size_t i = 0; i < actual.size(); ++i)
        {
            // Each failure is tagged with the point's index; the tolerance absorbs float rounding
            // of products such as 0.35 × 20.
            EXPECT_NEAR (actual[i].x, expected[i].x, 1.0e-4f) << i;
            EXPECT_NEAR (actual[i].y, expected[i].y, 1.0e-4f) << i;
        }
    }

    // Scans every pixel, so the result is the strongest coverage anywhere in the image, and 0 for
    // an empty one.
    int maximumAlpha (const juce::Image& image)
    {
        int result = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                result = juce::jmax (result, (int) image.getPixelAt (x, y).getAlpha());

        return result;
    }
}

TEST (FolderTreeLook, ChevronPointsDownWhenOpenAndRightWhenClosed)
{
    // The expected corners fit s = 0.35 × the smaller side, 7 here. Closed, x runs from 10 − 0.4s
    // = 7.2 to the tip at 10 + 0.6s = 14.2 over y 10 ± s. Open, x spans 10 ± s and y goes from 10
    // − 0.5s = 6.5 down to the tip at 10 + 0.6s = 14.2.
    expectPoints (LookAndFeel_MTree::createChevron ({ 0.0f, 0.0f, 20.0f, 20.0f }, false), { { 7.2f, 3.0f }, { 14.2f, 10.0f }, { 7.2f, 17.0f } });
    expectPoints (LookAndFeel_MTree::createChevron ({ 0.0f, 0.0f, 20.0f, 20.0f }, true), { { 3.0f, 6.5f }, { 10.0f, 14.2f }, { 17.0f, 6.5f } });

    // The smaller side decides the size: s = 3.5 for 30 x 10.
    expectPoints (LookAndFeel_MTree::createChevron ({ 0.0f, 0.0f, 30.0f, 10.0f }, true), { { 11.5f, 3.25f }, { 15.0f, 7.1f }, { 18.5f, 3.25f } });
}

TEST (FolderTreeLook, ChevronBrightensUnderTheMouse)
{
    LookAndFeel_MTree look;
    const auto draw = [&look] (bool mouseOver) {
        // The final true clears the image, so any nonzero alpha afterwards comes from the chevron.
        juce::Image image (juce::Image::ARGB, 20, 20, true);
        juce::Graphics g (image);
        look.drawTreeviewPlusMinusBox (g, { 0.0f, 0.0f, 20.0f, 20.0f }, juce::Colours::black, false, mouseOver);
        return image;
    };

    const auto resting = draw (false);
    const auto hovered = draw (true);
    // At rest the chevron's strongest pixel stays below full opacity; under the mouse it reaches
    // 0xff.
    EXPECT_EQ (maximumAlpha (resting), 0xe6);
    EXPECT_EQ (maximumAlpha (hovered), 0xff);
    // Black is passed as the colour, yet the pixel at the closed chevron's first corner is
    // expected to be white.
    EXPECT_GE (resting.getPixelAt (7, 3).getRed(), 0xf8) << "white, at the closed chevron's first point";
    EXPECT_EQ (resting.getPixelAt (2, 10).getAlpha(), 0) << "nothing is filled";

    // Each call builds a throwaway MTreeView only to ask the look about it.
    EXPECT_FALSE (look.areLinesDrawnForMTreeView (*std::make_unique<MTreeView>()));
    EXPECT_EQ (look.getMTreeViewIndentSize (*std::make_unique<MTreeView>()), 18);
}

TEST (FolderTreeLook, FavoritesNodeDrawsItsYellowLabelAndItsSelection)
{
    const auto presets = treetest::makePresetFolder();
    treetest::BrowserTree t (presets);

    const auto draw = [] (FavoritesTreeItem& item) {
        juce::Image image (juce::Image::ARGB, 200, 20, true);
        juce::Graphics g (image);
        item.paintItem (g, 200, 20);
        return image;
    };

    // Counts the columns in [fromX, toX) that hold at least one opaque yellow pixel; the break
    // stops at the first hit, so a column counts once.
    const auto yellowColumns = [] (const juce::Image& image, int fromX, int toX) {
        int count = 0;

        for (int x = fromX; x < toX; ++x)
            for (int y = 0; y < 20; ++y)
                if (image.getPixelAt (x, y).getRed() > 0xe0 && image.getPixelAt (x, y).getBlue() < 0x40
                    && image.getPixelAt (x, y).getAlpha() > 0x80)
                {
                    ++count;
                    break;
                }

        return count;
    };

    const auto plain = draw (*t.favorites);
    EXPECT_EQ (yellowColumns (plain, 0, 24), 0) << "the label starts at 0.12 x width = 24";
    EXPECT_GT (yellowColumns (plain, 24, 34), 3);
    EXPECT_EQ (plain.getPixelAt (5, 10).getAlpha(), 0);

    t.favorites->setSelected (true, true);
    const auto selected = draw (*t.favorites);
    // Once the node is selected, a pixel near the top left and the bottom-right corner pixel both
    // carry the half-alpha light grey, so the fill covers the whole row.
    EXPECT_TRUE (treetest::isNear (selected.getPixelAt (5, 10), juce::Colours::lightgrey.withAlpha ((juce::uint8) 0x80)));
    EXPECT_TRUE (treetest::isNear (selected.getPixelAt (199, 19), juce::Colours::lightgrey.withAlpha ((juce::uint8) 0x80)));

    // Outside a tree a selected node shows no selection.
    FavoritesTreeItem loose (presets, nullptr);
    // The flag is set directly, since the item has no owner tree to select it through.
    loose.selected = true;
    EXPECT_EQ (draw (loose).getPixelAt (5, 10).getAlpha(), 0);

    EXPECT_EQ (t.favorites->getUniqueName(), "virtual:FAVORITES");
    EXPECT_FALSE (t.favorites->mightContainSubItems());
}

TEST (FolderTreeLook, SuperRootStandsForNoFolderAndKeepsItsChildrenWhenReopened)
{
    const auto presets = treetest::makePresetFolder();
    treetest::makeFolders (presets, { "a" });
    treetest::BrowserTree t (presets);

    EXPECT_EQ (t.superRoot->getUniqueName(), "superRoot");
    EXPECT_TRUE (t.superRoot->mightContainSubItems());

    // Closing and reopening must not change the super root's children: it still holds exactly the
    // favourites node and the presets root, in that order, and the presets root still lists its
    // folder.
    t.superRoot->setOpenness (MTreeViewItem::Openness::opennessClosed);
    t.superRoot->setOpenness (MTreeViewItem::Openness::opennessOpen);
    ASSERT_EQ (t.superRoot->getNumSubItems(), 2);
    EXPECT_EQ (t.superRoot->getSubItem (0), t.favorites);
    EXPECT_EQ (t.superRoot->getSubItem (1), t.presetsRoot);
    EXPECT_EQ (treetest::childNames (*t.presetsRoot), juce::StringArray ("a"));

    // The root row is hidden: the favourites node is the first row, the presets root the second.
    EXPECT_EQ (t.tree.getItemOnRow (0), t.favorites);
    EXPECT_EQ (t.tree.getItemOnRow (1), t.presetsRoot);
    // A hit test five pixels below the top of the presets root's row returns that row.
    EXPECT_EQ (t.tree.getItemAt (t.presetsRoot->getItemPosition (true).getY() + 5), t.presetsRoot);
}
