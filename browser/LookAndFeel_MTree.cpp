/*
 * Draws the preset tree's folder markers as stroked chevrons, turns off the connecting lines and
 * sets a fixed indent of 18.
 */
#include "browser/LookAndFeel_MTree.h"

LookAndFeel_MTree::~LookAndFeel_MTree() = default;

juce::Path LookAndFeel_MTree::createChevron (const juce::Rectangle<float>& area, bool isItemOpen)
{
    const auto cx = area.getX() + 0.5f * area.getWidth();
    const auto cy = area.getY() + 0.5f * area.getHeight();
    // Sized from the shorter side, so the chevron fits any marker shape; a 20 by 12 area gives s =
    // 4.2.
    const auto s = 0.35f * juce::jmin (area.getWidth(), area.getHeight());

    juce::Path chevron;

    // Open: a V running from left to right with its point below the centre.
    if (isItemOpen)
    {
        chevron.startNewSubPath (cx - s, cy - 0.5f * s);
        chevron.lineTo (cx, cy + 0.6f * s);
        chevron.lineTo (cx + s, cy - 0.5f * s);
    }
    else
    {
        // Closed: a point to the right of the centre, between two ends on the left.
        chevron.startNewSubPath (cx - 0.4f * s, cy - s);
        chevron.lineTo (cx + 0.6f * s, cy);
        chevron.lineTo (cx - 0.4f * s, cy + s);
    }

    return chevron;
}

void LookAndFeel_MTree::drawTreeviewPlusMinusBox (juce::Graphics& g, const juce::Rectangle<float>& area,
                                                  juce::Colour, bool isItemOpen, bool isMouseOver)
{
    // Full opacity under the mouse, 0.9 otherwise, stroked 2 units wide with rounded ends.
    g.setColour (juce::Colours::white.withAlpha (isMouseOver ? 1.0f : 0.9f));
    g.strokePath (createChevron (area, isItemOpen),
                  juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

bool LookAndFeel_MTree::areLinesDrawnForMTreeView (MTreeView&) { return false; }
int LookAndFeel_MTree::getMTreeViewIndentSize (MTreeView&) { return 18; }
