/*
 * Checks that BrowserLayout, built from the browser's width and height, puts each of its parts at
 * the expected pixel rectangle. A table holds two sizes together with every expected value. The
 * loop builds one layout per row and compares each rectangle field, the item width per tree depth,
 * the bottom buttons and the red-dot square.
 */
#include <gtest/gtest.h>

#include "browser/BrowserLayout.h"

namespace
{
    using R = juce::Rectangle<int>;

    // One row of expected values for one browser size. Rectangles are given as x, y, width and
    // height in pixels.
    struct ExpectedLayout
    {
        int width, height;
        int nameHeight;
        R presetName, previous, next, inlinePanel, tree, list;
        int indent, rowHeight;
        int depth, itemWidth;
        // Left edges of the bottom buttons. They all share buttonWidth and the bottom nameHeight
        // pixels of the browser.
        int buttonX[6];
        int buttonWidth;
        R redDotArea;
        float redDotSide;
        R background;
    };
}

TEST (BrowserLayout, PlacesEveryPartForTheBrowsersSize)
{
    // 962 x 489 is the worked example; 481 x 196 is the browser in the editor window.
    const ExpectedLayout table[] = {
        { 962, 489, 45, R (281, 0, 400, 45), R (247, 0, 30, 45), R (685, 0, 30, 45), R (96, 146, 769, 195), R (0, 45, 481, 399), R (481, 45, 481, 399), 28, 39, 1, 316, { 0, 160, 320, 481, 641, 801 }, 160, R (281, 0, 18, 18), 18.0f, R (0, 48, 962, 489) },
        { 481, 196, 18, R (140, 0, 200, 18), R (123, 0, 15, 18), R (342, 0, 15, 18), R (48, 58, 384, 78), R (0, 18, 240, 160), R (240, 18, 240, 160), 14, 15, 2, 172, { 0, 80, 160, 240, 320, 400 }, 80, R (140, 0, 8, 8), 7.2f, R (0, 19, 481, 196) },
    };

    for (const auto& e : table)
    {
        SCOPED_TRACE (juce::String (e.width) + " x " + juce::String (e.height));
        const BrowserLayout layout (e.width, e.height);
        const int N = e.nameHeight;

        EXPECT_EQ (layout.nameHeight, N);
        EXPECT_EQ (layout.presetName, e.presetName);
        EXPECT_EQ (layout.previous, e.previous);
        EXPECT_EQ (layout.next, e.next);
        EXPECT_EQ (layout.inlinePanel, e.inlinePanel);
        EXPECT_EQ (layout.tree, e.tree);
        EXPECT_EQ (layout.list, e.list);
        EXPECT_EQ (layout.treeIndent, e.indent);
        EXPECT_EQ (layout.rowHeight, e.rowHeight);
        // At depth 0 the item width is 0.3 of the width, truncated: 0.3 * 962 = 288.6 gives 288,
        // and 0.3 * 481 = 144.3 gives 144.
        EXPECT_EQ (layout.itemWidth (0, e.indent), (int) (0.3 * e.width));
        // 316 = 288 + 1 * 28 and 172 = 144 + 2 * 14, so each level of depth adds one indent to the
        // depth-0 width.
        EXPECT_EQ (layout.itemWidth (e.depth, e.indent), e.itemWidth);

        for (int k = 0; k < BrowserLayout::numBottomButtons; ++k)
            EXPECT_EQ (layout.bottomRow[(size_t) k], R (e.buttonX[k], e.height - N, e.buttonWidth, N)) << "button " << k;

        EXPECT_EQ (layout.redDotArea, e.redDotArea);
        // The float mark must lie within the integer area that gets repainted. At 481 x 196 its
        // side is 7.2, inside an 8-pixel square.
        EXPECT_TRUE (layout.redDotArea.toFloat().contains (layout.redDot)) << "every pixel the mark touches is repainted with it";
        EXPECT_FLOAT_EQ (layout.redDot.getWidth(), e.redDotSide);
        // The mark's top-left corner sits on the preset name's top-left corner.
        EXPECT_EQ (layout.redDot.getPosition(), e.presetName.getPosition().toFloat());
        EXPECT_EQ (layout.background, e.background);
        // The frame starts below the name strip and keeps the full height as its height, so with N
        // = 45 it is 0, 45, 962, 489.
        EXPECT_EQ (layout.frame, R (0, N, e.width, e.height));
    }
}
