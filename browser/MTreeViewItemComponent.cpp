/*
 * Paints one row of an MTreeView for its MTreeViewItem and hosts the custom component the item may
 * create. paint fills the background, lets the item draw itself shifted right by its indent, then
 * adds connecting lines and an open/close button when the view shows buttons. The view sets
 * mouseIsOverButton from outside, and the row repaints only when that changes.
 */
#include "browser/MTreeViewParts.h"

MTreeView::ItemComponent::ItemComponent (MTreeViewItem& itemToRepresent)
    : item (itemToRepresent),
      customComponent (itemToRepresent.createItemComponent())
{
    // The item's createItemComponent may give null; the base item always does, and then the row is
    // painted only.
    if (customComponent != nullptr)
        addAndMakeVisible (*customComponent);
}

void MTreeView::ItemComponent::setMouseIsOverButton (bool isOver)
{
    if (mouseIsOverButton != isOver)
    {
        mouseIsOverButton = isOver;
        repaint();
    }
}

void MTreeView::ItemComponent::paint (juce::Graphics& g)
{
    auto* tree = item.ownerView;

    // The indent size and all colours come from the view, so a row whose item has no view paints
    // nothing.
    if (tree == nullptr)
        return;

    const auto indent = tree->getIndentSize();
    const auto indentX = item.getItemPosition (false).getX();
    const auto width = getWidth();

    {
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (indentX, 0);

        // Clipped to a square of the row's width: only a row narrower than it
        // is tall loses anything.
        if (g.reduceClipRegion (0, 0, width, width))
        {
            // Selection wins over striping; rows 0, 2, 4 take oddItemsColourId and rows 1, 3, 5
            // take evenItemsColourId.
            const auto colourId = item.selected                          ? juce::TreeView::selectedItemBackgroundColourId
                                  : (item.getRowNumberInTree() % 2 == 0) ? juce::TreeView::oddItemsColourId
                                                                         : juce::TreeView::evenItemsColourId;
            g.fillAll (tree->findColour (colourId));
            // A negative itemWidth means the rest of the row: width 300 with indentX 40 paints 260
            // wide. The default width is 50.
            item.paintItem (g, item.itemWidth >= 0 ? item.itemWidth : width - indentX, item.itemHeight);
        }
    }

    // With the root hidden, the root's own children get depth 0 and the root gets -1, which skips
    // the lines and button.
    const auto depth = item.getNumAncestors() - (tree->isRootItemVisible() ? 0 : 1);

    if (depth < 0 || ! tree->areOpenCloseButtonsVisible())
        return;

    paintConnectingLines (g, depth, indent);

    if (item.mightContainSubItems())
    {
        auto background = tree->findColour (juce::TreeView::backgroundColourId);

        if (background.isTransparent())
            background = juce::Colours::white;

        // The button fills the indent column just left of the text: depth 2 with indent 16 covers
        // x 32 to 48.
        item.paintOpenCloseButton (g, juce::Rectangle<float> ((float) (depth * indent), 0.0f, (float) indent, (float) item.itemHeight),
                                   background, mouseIsOverButton);
    }
}

// Lines are drawn only below an item that asks for them with both of its line flags.
void MTreeView::ItemComponent::paintConnectingLines (juce::Graphics& g, int depth, int indent)
{
    const auto wantsLines = [] (const MTreeViewItem* p) { return p != nullptr && p->drawLinesSet && p->drawLinesInside; };
    auto* parent = item.parentItem;

    if (! wantsLines (parent))
        return;

    const auto height = (float) item.itemHeight;
    const auto halfHeight = 0.5f * height;
    // The middle of the indent column: depth 1 with indent 20 puts the line at x 30.
    auto x = ((float) depth + 0.5f) * (float) indent;

    // The last sibling's vertical line stops at mid-height, so with the horizontal stroke it forms
    // an L.
    item.paintVerticalConnectingLine (g, { x, 0.0f, x, item.isLastOfSiblings() ? halfHeight : height });
    item.paintHorizontalConnectingLine (g, { x, halfHeight, x + 0.5f * (float) indent, halfHeight });

    // Each step moves one column left to an ancestor's column. A through-line is drawn only where
    // that ancestor has later siblings, whose lines pass this row.
    for (auto* level = parent; level != nullptr && wantsLines (level->parentItem); level = level->parentItem)
    {
        x -= (float) indent;

        if (x < 0.0f)
            break;

        if (! level->isLastOfSiblings())
            item.paintVerticalConnectingLine (g, { x, 0.0f, x, height });
    }
}

void MTreeView::ItemComponent::resized()
{
    // The custom component starts where the indent ends, so the indent column and button stay
    // visible.
    if (customComponent != nullptr)
        customComponent->setBounds (getLocalBounds().withLeft (item.getItemPosition (false).getX()));
}

juce::String MTreeView::ItemComponent::getTooltip()
{
    return item.getTooltip();
}
