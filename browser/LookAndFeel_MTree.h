#pragma once

#include "browser/MTreeView.h"

/** The preset tree's look: a folder's open/close marker is a chevron,
    pointing down when open and right when closed. */
class LookAndFeel_MTree : public juce::LookAndFeel_V4, public MTreeView::LookAndFeelMethods
{
public:
    ~LookAndFeel_MTree() override;

    void drawTreeviewPlusMinusBox (juce::Graphics& g, const juce::Rectangle<float>& area,
                                   juce::Colour backgroundColour, bool isItemOpen, bool isMouseOver) override;
    bool areLinesDrawnForMTreeView (MTreeView&) override;
    int getMTreeViewIndentSize (MTreeView&) override;

    /** The open (pointing down) or closed (pointing right) chevron for a marker area. */
    static juce::Path createChevron (const juce::Rectangle<float>& area, bool isItemOpen);
};
