#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** Where the preset browser puts its parts for a given size. The top row is drawn
    on a canvas 481 units wide and 244.5 high; everything else is a share of the
    browser's width W and height H. Every position is worked out in floating point
    and cut toward zero. */
struct BrowserLayout
{
    BrowserLayout (int width, int height);

    int width = 0;
    int height = 0;

    /** Height of the name button and of the bottom row (N). */
    int nameHeight = 0;

    juce::Rectangle<int> presetName, previous, next;
    juce::Rectangle<int> inlinePanel;
    juce::Rectangle<int> tree, list;

    int treeIndent = 0;
    int rowHeight = 0;

    enum BottomButton
    {
        newFolder,
        save,
        saveAs,
        rename,
        remove,
        close,
        numBottomButtons
    };
    std::array<juce::Rectangle<int>, numBottomButtons> bottomRow;

    /** Width of a tree item with this many ancestors, for the tree's indent size. */
    int itemWidth (int depth, int indent) const noexcept;

    /** Dimmed background while open: from a tenth of the height down, as tall as the browser. */
    juce::Rectangle<int> background;

    /** Frame drawn while open: from the name row down, as tall as the browser. */
    juce::Rectangle<int> frame;

    /** The modified mark over the name button's top-left corner, and the
        whole pixels it touches, repainted to show or hide it (a smaller area
        would leave the mark's edge behind, or never draw it). */
    juce::Rectangle<float> redDot;
    juce::Rectangle<int> redDotArea;
};
