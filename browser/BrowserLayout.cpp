/*
 * Turns a browser size into the rectangles of its parts. The top row is scaled from the fixed
 * canvas, and everything else is a fraction of the width and height. Each value is truncated
 * through cut.
 */
#include "browser/BrowserLayout.h"

namespace
{
    // Truncates toward zero, so 27.6 becomes 27.
    int cut (double v) noexcept { return (int) v; }

    constexpr double canvasWidth = 481.0;
    constexpr double canvasHeight = 244.5;
}

BrowserLayout::BrowserLayout (int w, int h) : width (w),
                                              height (h)
{
    const double W = w;
    const double H = h;

    // For H = 300 this gives 300 * 22.5 / 244.5 = 27.6, cut to N = 27.
    nameHeight = cut (H * 22.5 / canvasHeight);
    const int N = nameHeight;

    presetName = { cut (W * 140.5 / canvasWidth), 0, cut (W * 200.0 / canvasWidth), N };
    previous = { cut (W * 123.5 / canvasWidth), 0, cut (W * 15.0 / canvasWidth), N };
    next = { cut (W * 342.5 / canvasWidth), 0, cut (W * 15.0 / canvasWidth), N };

    inlinePanel = { cut (0.1 * W), cut (0.3 * H), cut (0.8 * W), cut (0.4 * H) };

    // Tree and list split the width in half and fill the height between the name row and the
    // bottom row: for h = 300 and N = 27 the height is 246.
    tree = { 0, N, cut (0.5 * W), h - 2 * N };
    list = { cut (0.5 * W), N, cut (0.5 * W), h - 2 * N };

    treeIndent = cut (0.03 * W);
    rowHeight = cut (0.08 * H);

    const int buttonWidth = w / 6;

    // Starts are multiples of W/6 in floating point, but all buttons share the integer width w/6.
    // For W = 500 the third button starts at 166 and each is 83 wide.
    for (int k = 0; k < numBottomButtons; ++k)
        bottomRow[(size_t) k] = { cut (k * (W / 6.0)), h - N, buttonWidth, N };

    background = { 0, cut (0.1 * H), w, h };
    frame = { 0, N, w, h };

    const auto side = (float) N / 2.5f;
    redDot = { (float) presetName.getX(), (float) presetName.getY(), side, side };
    redDotArea = redDot.getSmallestIntegerContainer();
}

int BrowserLayout::itemWidth (int depth, int indent) const noexcept
{
    return cut (0.3 * width + (double) indent * depth);
}
