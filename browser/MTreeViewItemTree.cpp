/*
 * Keeps an item's place in the tree: its children, parent link and owner view, its openness, its
 * selected flag, and the mapping from items to row numbers and pixel positions. Adding or clearing
 * children and changing openness call treeHasChanged so the owner can relayout. updatePositions
 * walks down the open branches and writes each item's y, totalHeight and totalWidth, which
 * getItemPosition reads back. Row numbers are worked out on demand from getNumRows, where an item
 * is one row plus its children's rows only while it is open. Selection changes go through
 * setSelected, which repaints the owner and reports to accessibility before the item's own
 * callback runs.
 */
#include "browser/MTreeViewItem.h"

#include "platform/AccessibilityTree.h"
#include "browser/MTreeView.h"

// The item's side of the tree's bookkeeping: children, openness, selection,
// rows and positions.

int MTreeViewItem::getIndexInParent() const noexcept
{
    // A root item reports 0, the same as a first child.
    return parentItem != nullptr ? parentItem->subItems.indexOf (this) : 0;
}

bool MTreeViewItem::isLastOfSiblings() const noexcept
{
    // An item without a parent counts as the last of its siblings.
    return parentItem == nullptr || parentItem->subItems.getLast() == this;
}

int MTreeViewItem::getNumAncestors() const noexcept
{
    int count = 0;

    // Counts parent links up to the top: the root has 0 and its children have 1.
    for (auto* p = parentItem; p != nullptr; p = p->parentItem)
        ++count;

    return count;
}

void MTreeViewItem::setOwnerView (MTreeView* newOwner)
{
    ownerView = newOwner;

    // Depth first: each child passes the owner on to its own children before it gets its
    // ownerViewChanged callback.
    for (auto* child : subItems)
    {
        child->setOwnerView (newOwner);
        child->ownerViewChanged (newOwner);
    }
}

void MTreeViewItem::addSubItem (MTreeViewItem* newItem, int insertPosition)
{
    if (newItem == nullptr)
        return;

    // The parent link stays cleared while the owner and width are rewritten, and is set only
    // afterwards; y and the totals stay 0 until the next updatePositions.
    newItem->parentItem = nullptr;
    newItem->setOwnerView (ownerView);
    newItem->y = 0;
    newItem->totalHeight = 0;
    newItem->totalWidth = 0;
    newItem->itemWidth = newItem->getItemWidth();
    newItem->parentItem = this;

    // Out-of-range positions append: with 3 children, both -1 and 3 add the item at index 3.
    if (insertPosition < 0 || insertPosition >= subItems.size())
        subItems.add (newItem);
    else
        subItems.insert (insertPosition, newItem);

    treeHasChanged();

    // An item added already open gets its openness callback at once, as if it had just been
    // opened.
    if (newItem->isOpen())
        newItem->itemOpennessChanged (true);
    else
        newItem->mightContainSubItems(); // read now, so that painting the row never reads the disk
}

void MTreeViewItem::removeAllSubItemsFromList()
{
    // Runs backwards so each removal leaves the indices still to visit in place; each child's
    // parent link is cleared, then the child is deleted as its unique_ptr leaves scope.
    for (int i = subItems.size(); --i >= 0;)
    {
        std::unique_ptr<MTreeViewItem> child (subItems.removeAndReturn (i));
        child->parentItem = nullptr;
    }
}

void MTreeViewItem::clearSubItems()
{
    // With no owner there is no tree to tell; with an owner, an already empty list sends no
    // treeHasChanged.
    if (ownerView == nullptr)
    {
        removeAllSubItemsFromList();
    }
    else if (! subItems.isEmpty())
    {
        removeAllSubItemsFromList();
        treeHasChanged();
    }
}

//==============================================================================
bool MTreeViewItem::isOpen() const noexcept
{
    // Default openness follows the owner's default, and an item with no owner is closed.
    if (openness == Openness::opennessDefault)
        return ownerView != nullptr && ownerView->areItemsOpenByDefault();

    return openness == Openness::opennessOpen;
}

void MTreeViewItem::setOpenness (Openness newOpenness)
{
    // Compares the resolved state before and after, so a switch between default and an explicit
    // value that resolves the same way sends nothing: with items open by default, default to open
    // is true to true, and nothing fires.
    const auto wasOpen = isOpen();
    openness = newOpenness;
    const auto nowOpen = isOpen();

    if (wasOpen != nowOpen)
    {
        treeHasChanged();
        itemOpennessChanged (nowOpen);
    }
}

void MTreeViewItem::setOpen (bool shouldBeOpen)
{
    if (isOpen() != shouldBeOpen)
        setOpenness (shouldBeOpen ? Openness::opennessOpen : Openness::opennessClosed);
}

bool MTreeViewItem::isFullyOpen() const noexcept
{
    // True only if this item and every descendant is open; a leaf counts as long as it is open
    // itself.
    if (! isOpen())
        return false;

    for (auto* child : subItems)
        if (! child->isFullyOpen())
            return false;

    return true;
}

//==============================================================================
void MTreeViewItem::setSelected (bool shouldBeSelected, bool deselectOtherItemsFirst, juce::NotificationType)
{
    // Selecting an item that cannot be selected does nothing, not even deselect the others;
    // deselecting is always allowed.
    if (shouldBeSelected && ! canBeSelected())
        return;

    if (deselectOtherItemsFirst)
    {
        // Climbs to the topmost item and clears every other selection under it; this runs even
        // when this item's own state then stays the same.
        auto* top = this;

        while (top->parentItem != nullptr)
            top = top->parentItem;

        top->deselectAllRecursively (this);
    }

    if (shouldBeSelected == selected)
        return;

    selected = shouldBeSelected;

    if (ownerView != nullptr)
    {
        ownerView->repaint();

        // Row focus moves only on selection, but the selection change is reported either way.
        if (selected)
            ownerView->giveRowAccessibilityFocus (*this);

        platform::notifyAccessibilityRowSelectionChanged (*ownerView);
    }

    itemSelectionChanged (selected);
}

void MTreeViewItem::deselectAllRecursively (MTreeViewItem* itemToIgnore)
{
    // setSelected without deselecting others, so each item that was selected gets its own repaint
    // and callback.
    if (this != itemToIgnore)
        setSelected (false, false);

    for (auto* child : subItems)
        child->deselectAllRecursively (itemToIgnore);
}

// Finds the index-th selected item, counting from 0, in depth-first order with each item before
// its children; closed branches are searched too. Example: root and its second child selected
// gives index 0 the root and index 1 that child.
MTreeViewItem* MTreeViewItem::getSelectedItemWithIndex (int index) noexcept
{
    if (index < 0)
        return nullptr;

    // Depth first, the item itself first.
    struct Search
    {
        static MTreeViewItem* find (MTreeViewItem& item, int& remaining)
        {
            // remaining is passed by reference and counts down only on selected items, so the
            // count carries over across the whole recursion.
            if (item.selected && remaining-- == 0)
                return &item;

            for (auto* child : item.subItems)
                if (auto* found = find (*child, remaining))
                    return found;

            return nullptr;
        }
    };

    return Search::find (*this, index);
}

int MTreeViewItem::countSelectedItemsRecursively (int depth) const noexcept
{
    // depth 0 counts this item alone and 1 adds its children; a negative depth never reaches 0, so
    // it counts the whole subtree.
    auto count = selected ? 1 : 0;

    if (depth != 0)
        for (auto* child : subItems)
            count += child->countSelectedItemsRecursively (depth - 1);

    return count;
}

//==============================================================================
int MTreeViewItem::getNumRows() const noexcept
{
    // A closed item hides all its descendants. Example: an open item with two leaf children and
    // one closed child that has children gives 1 + 1 + 1 + 1 = 4.
    auto rows = 1;

    if (isOpen())
        for (auto* child : subItems)
            rows += child->getNumRows();

    return rows;
}

int MTreeViewItem::getRowNumberInTree() const noexcept
{
    if (parentItem == nullptr || ownerView == nullptr)
        return 0;

    // Inside a closed parent the item has no row of its own, so it reports its parent's row.
    if (! parentItem->isOpen())
        return parentItem->getRowNumberInTree();

    // One row past the parent, plus every row taken by the siblings before it.
    auto row = 1 + parentItem->getRowNumberInTree();

    for (auto* sibling : parentItem->subItems)
    {
        if (sibling == this)
            break;

        row += sibling->getNumRows();
    }

    // A hidden root takes no row, so every row below it moves up one: the root's first child is
    // then row 0.
    if (parentItem->parentItem == nullptr && ! ownerView->isRootItemVisible())
        --row;

    return row;
}

MTreeViewItem* MTreeViewItem::getItemOnRow (int row) noexcept
{
    // row is counted from this item: 0 is the item itself, and its children's rows follow in
    // order.
    if (row == 0)
        return this;

    if (row < 0 || ! isOpen())
        return nullptr;

    --row;

    for (auto* child : subItems)
    {
        const auto childRows = child->getNumRows();

        // Example: children with 3 and 2 rows, row 4. Removing the item's own row leaves 3, the
        // first child's 3 rows are skipped to leave 0, and the result is the second child itself.
        if (row < childRows)
            return child->getItemOnRow (row);

        row -= childRows;
    }

    return nullptr;
}

juce::Rectangle<int> MTreeViewItem::getItemPosition (bool relativeToTreeViewTopLeft) const noexcept
{
    auto x = 0;
    auto width = itemWidth;

    if (ownerView != nullptr)
    {
        // One indent step per ancestor, plus one if the root is shown, plus one if open/close
        // buttons are shown, minus one: with the root hidden and no buttons, a child of the root
        // has x = 0.
        x = ownerView->getIndentSize()
            * (getNumAncestors() + (ownerView->isRootItemVisible() ? 1 : 0)
               + (ownerView->areOpenCloseButtonsVisible() ? 1 : 0) - 1);

        // A negative item width means the item fills the view to the right of its indent; the
        // result is clamped at 0 below.
        if (width < 0)
            width = ownerView->getViewport()->getViewWidth() - x;
    }

    // The height is totalHeight, so the area covers the item's row and every open descendant.
    juce::Rectangle<int> area (x, y, juce::jmax (0, width), totalHeight);

    if (relativeToTreeViewTopLeft && ownerView != nullptr)
        area -= ownerView->getViewport()->getViewPosition();

    return area;
}

void MTreeViewItem::updatePositions (int newY)
{
    y = newY;
    totalHeight = itemHeight;
    itemWidth = getItemWidth();
    // A negative item width counts as 0 here; the total is the widest of the item and its open
    // descendants.
    totalWidth = juce::jmax (itemWidth, 0);

    if (isOpen())
    {
        // Each child is placed just below everything before it. Example: itemHeight 20 at y 0 with
        // two open leaf children of 20 gives children at 20 and 40 and a totalHeight of 60.
        for (auto* child : subItems)
        {
            child->updatePositions (newY + totalHeight);
            totalHeight += child->totalHeight;
            totalWidth = juce::jmax (totalWidth, child->totalWidth);
        }
    }
}
