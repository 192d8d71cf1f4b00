/*
 * Works out where a drag over the tree would land and hands the drop to the item that takes it.
 * File drags and drags inside the program share one path: file callbacks turn their names and
 * position into a payload-free SourceDetails, while internal callbacks pass an empty file list,
 * and that empty list is how isInterestedIn tells the two apart. getInsertPosition maps a point to
 * a parent item and child index; handleDrag keeps two highlight components matched to it, and
 * handleDrop works the target out again at the release point and asks it once more before
 * delivering. Both highlights are created on first show and destroyed by hide, exit and drop.
 */
#include "browser/MTreeViewParts.h"

#include "platform/DiskNames.h"

// The tree takes every drag; the item that a position targets decides whether
// it accepts it, on entering, on every move and again on release.

namespace
{
    // Carries only the position: no description and no source component.
    juce::DragAndDropTarget::SourceDetails fileDragDetails (int x, int y)
    {
        return juce::DragAndDropTarget::SourceDetails (juce::var(), nullptr, { x, y });
    }

    // Height of the insert marker; its circle is this height less 4 pixels across.
    constexpr int insertHighlightHeight = 12;

    // The framework decodes a drop's file names from their URIs into strings
    // whose bytes it never checked; every one becomes a name as the disk
    // spells it before anything else touches it.
    juce::StringArray droppedPaths (const juce::StringArray& files)
    {
        juce::StringArray paths;

        for (const auto& file : files)
            paths.add (platform::textOfUncheckedString (file));

        return paths;
    }
}

// An empty file list marks a drag from inside the program.
bool MTreeView::isInterestedIn (MTreeViewItem& item, const juce::StringArray& files, const SourceDetails& details) const
{
    return files.isEmpty() ? item.isInterestedInDragSource (details) : item.isInterestedInFileDrag (files);
}

MTreeView::InsertPoint MTreeView::getInsertPosition (juce::Point<int> point, const juce::StringArray& files,
                                                     const SourceDetails& details) const
{
    InsertPoint insertPoint;
    auto* content = getContent();
    // The point arrives in the tree's coordinates and is converted to the content's, where rows
    // are positioned.
    auto* row = content != nullptr ? content->getItemComponentAt (content->getLocalPoint (this, point)) : nullptr;

    // Over no row, the drop appends to the root, marked one indent in below the root's row.
    if (row == nullptr)
    {
        insertPoint.item = rootItem;

        if (rootItem != nullptr)
        {
            insertPoint.insertIndex = rootItem->getNumSubItems();
            insertPoint.pos = rootItem->getItemPosition (true).getBottomLeft().translated (getIndentSize(), 0);
        }

        return insertPoint;
    }

    // By default the drop goes before this item in its parent, marked at the row's top edge.
    auto* item = &row->getRepresentedItem();
    auto area = item->getItemPosition (true);
    insertPoint.insertIndex = item->getIndexInParent();
    insertPoint.pos.y = area.getY();

    // The middle half of a folder row that shows no children drops into it.
    if ((item->getNumSubItems() == 0 || ! item->isOpen())
        && isInterestedIn (*item, files, details)
        && point.y > area.getY() + area.getHeight() / 4
        && point.y < area.getBottom() - area.getHeight() / 4)
    {
        // Drops as the first child, marked one indent in along the row's bottom edge. With a row
        // at y 100 and height 20, only 105 < y < 115 lands here.
        insertPoint.item = item;
        insertPoint.insertIndex = 0;
        insertPoint.pos = { area.getX() + getIndentSize(), area.getBottom() };
        return insertPoint;
    }

    // In the lower half the drop goes after the item, marked at the row's bottom.
    if (point.y > area.getY() + area.getHeight() / 2)
    {
        insertPoint.pos.y += item->itemHeight;

        // A pointer at or left of the row's x on a last sibling climbs to the parent, so dragging
        // leftwards places the drop after the enclosing folder; the climb stops at children of the
        // root.
        while (item->isLastOfSiblings() && item->parentItem != nullptr
               && item->parentItem->parentItem != nullptr && point.x <= area.getX())
        {
            item = item->parentItem;
            area = item->getItemPosition (true);
            insertPoint.insertIndex = item->getIndexInParent();
        }

        // After the item, or after the ancestor the climb reached; the marker's y stays at the
        // bottom of the row under the pointer.
        ++insertPoint.insertIndex;
    }

    insertPoint.pos.x = area.getX();
    insertPoint.item = item->parentItem;

    // The invisible root stands for no folder and takes no drop: anywhere on a
    // top-level row (the presets folder, open with its sub-folders) the row
    // itself is the target, as Ctrl+X and Ctrl+V can paste into it.
    if (insertPoint.item == rootItem && ! rootItemVisible && isInterestedIn (*item, files, details))
    {
        // Makes the top-level row itself the target, as its first child.
        insertPoint.item = item;
        insertPoint.insertIndex = 0;
        insertPoint.pos = { area.getX() + getIndentSize(), area.getBottom() };
    }

    return insertPoint;
}

void MTreeView::handleDrag (const juce::StringArray& files, const SourceDetails& details)
{
    const auto point = details.localPosition;
    // Scrolls when the pointer is within 20 pixels of an edge, at up to 10 pixels a step; a scroll
    // moves rows, so the highlight is redone even for the same target.
    const auto scrolled = viewport->autoScroll (point.x, point.y, 20, 10);
    const auto insertPoint = getInsertPosition (point, files, details);

    if (insertPoint.item == nullptr)
    {
        hideDragHighlight();
        return;
    }

    // Otherwise the highlight is redone only when the target item or index changes; a target that
    // refuses the drag hides it.
    if (scrolled || dragInsertPointHighlight == nullptr
        || dragInsertPointHighlight->lastItem != insertPoint.item
        || dragInsertPointHighlight->lastIndex != insertPoint.insertIndex)
    {
        if (isInterestedIn (*insertPoint.item, files, details))
            showDragHighlight (insertPoint);
        else
            hideDragHighlight();
    }
}

void MTreeView::handleDrop (const juce::StringArray& files, const SourceDetails& details)
{
    hideDragHighlight();

    // Uses the release point rather than the last highlight, and delivers only if the target still
    // accepts this kind of drag.
    auto insertPoint = getInsertPosition (details.localPosition, files, details);

    if (insertPoint.item == nullptr)
        insertPoint.item = rootItem;

    if (insertPoint.item == nullptr)
        return;

    if (! files.isEmpty())
    {
        if (insertPoint.item->isInterestedInFileDrag (files))
            insertPoint.item->filesDropped (files, insertPoint.insertIndex);
    }
    else if (insertPoint.item->isInterestedInDragSource (details))
    {
        insertPoint.item->itemDropped (details, insertPoint.insertIndex);
    }
}

void MTreeView::showDragHighlight (const InsertPoint& insertPoint)
{
    // Keeps drag events repeating every 100 ms while the pointer rests, so auto-scroll near an
    // edge keeps going.
    beginDragAutoRepeat (100);

    if (dragInsertPointHighlight == nullptr)
    {
        dragInsertPointHighlight = std::make_unique<InsertPointHighlight>();
        dragTargetGroupHighlight = std::make_unique<TargetGroupHighlight>();
        addAndMakeVisible (*dragInsertPointHighlight);
        addAndMakeVisible (*dragTargetGroupHighlight);
    }

    // The marker runs to the visible width of the viewport.
    dragInsertPointHighlight->setTargetPosition (insertPoint, viewport->getViewWidth());
    dragTargetGroupHighlight->setTargetPosition (insertPoint.item);
}

void MTreeView::hideDragHighlight() noexcept
{
    // Destroying the highlights also removes them from the tree.
    dragInsertPointHighlight = nullptr;
    dragTargetGroupHighlight = nullptr;
}

//==============================================================================
bool MTreeView::isInterestedInFileDrag (const juce::StringArray&) { return true; }
// Every file name is converted through droppedPaths before any item sees it.
void MTreeView::fileDragEnter (const juce::StringArray& files, int x, int y) { handleDrag (droppedPaths (files), fileDragDetails (x, y)); }
void MTreeView::fileDragMove (const juce::StringArray& files, int x, int y) { handleDrag (droppedPaths (files), fileDragDetails (x, y)); }
void MTreeView::fileDragExit (const juce::StringArray&) { hideDragHighlight(); }
void MTreeView::filesDropped (const juce::StringArray& files, int x, int y) { handleDrop (droppedPaths (files), fileDragDetails (x, y)); }

bool MTreeView::isInterestedInDragSource (const SourceDetails&) { return true; }
void MTreeView::itemDragEnter (const SourceDetails& details) { handleDrag ({}, details); }
void MTreeView::itemDragMove (const SourceDetails& details) { handleDrag ({}, details); }
void MTreeView::itemDragExit (const SourceDetails&) { hideDragHighlight(); }
void MTreeView::itemDropped (const SourceDetails& details) { handleDrop ({}, details); }

//==============================================================================
MTreeView::InsertPointHighlight::InsertPointHighlight()
{
    // The width of 100 only lasts until setTargetPosition; the highlight stays above the rows and
    // lets mouse events pass through.
    setSize (100, insertHighlightHeight);
    setAlwaysOnTop (true);
    setInterceptsMouseClicks (false, false);
}

void MTreeView::InsertPointHighlight::setTargetPosition (const InsertPoint& insertPoint, int width) noexcept
{
    lastItem = insertPoint.item;
    lastIndex = insertPoint.insertIndex;

    const auto h = getHeight();
    // Centres the marker's circle on the insert point: point (40, 140) with height 12 gives bounds
    // at x 34, y 134, running to the view's right edge.
    const auto left = insertPoint.pos.x - h / 2;
    setBounds (left, insertPoint.pos.y - h / 2, width - left, h);
}

void MTreeView::InsertPointHighlight::paint (juce::Graphics& g)
{
    const auto h = (float) getHeight();
    juce::Path marker;
    // The circle sits 2 pixels inside the bounds, and the line runs from its right edge to the far
    // end at mid height.
    marker.addEllipse (2.0f, 2.0f, h - 4.0f, h - 4.0f);
    marker.startNewSubPath (h - 2.0f, h / 2.0f);
    marker.lineTo ((float) getWidth(), h / 2.0f);

    g.setColour (findColour (juce::TreeView::dragAndDropIndicatorColourId, true));
    g.strokePath (marker, juce::PathStrokeType (2.0f));
}

MTreeView::TargetGroupHighlight::TargetGroupHighlight()
{
    setAlwaysOnTop (true);
    setInterceptsMouseClicks (false, false);
}

void MTreeView::TargetGroupHighlight::setTargetPosition (MTreeViewItem* item) noexcept
{
    // Outlines the target item's own row, without its children.
    setBounds (item->getItemPosition (true).withHeight (item->itemHeight));
}

void MTreeView::TargetGroupHighlight::paint (juce::Graphics& g)
{
    g.setColour (findColour (juce::TreeView::dragAndDropIndicatorColourId, true));
    // Inset by 1 pixel so the 2-pixel stroke stays inside the bounds.
    g.drawRoundedRectangle (1.0f, 1.0f, (float) getWidth() - 2.0f, (float) getHeight() - 2.0f, 3.0f, 2.0f);
}
