/*
 * A tree view of MTreeViewItem rows shown inside a viewport whose content component makes the row
 * components. The view points at a root item and registers itself as that item's owner view;
 * setRootItem and the destructor detach the previous root, and itemBeingDeleted clears pointers to
 * items that are going away. Layout goes through the viewport's recalculatePositions, requested
 * asynchronously for most changes and run at once when the root changes. Keyboard navigation moves
 * the selection by rows or pages, skipping rows that cannot be selected, and each key goes first
 * to the onKey handler.
 */
#include "browser/MTreeView.h"

#include "browser/MTreeViewParts.h"

MTreeView::MTreeView (const juce::String& name)
    : juce::Component (name),
      viewport (std::make_unique<MTreeViewport> (*this))
{
    // setViewedComponent by default takes ownership of the content, so it goes with the viewport.
    viewport->setViewedComponent (new ContentComponent (*this));
    addAndMakeVisible (*viewport);

    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::focusContainer);
}

MTreeView::~MTreeView()
{
    // The root is detached so that it no longer points at this view once it is destroyed.
    if (rootItem != nullptr)
        rootItem->setOwnerView (nullptr);

    rootItem = nullptr;
    dragTargetGroupHighlight.reset();
    dragInsertPointHighlight.reset();
    viewport.reset();
    onKey = nullptr;
}

//==============================================================================
void MTreeView::setRootItem (MTreeViewItem* newRootItem)
{
    if (rootItem == newRootItem)
        return;

    // A root still owned by another view is taken from it first, so an item never has two owner
    // views.
    if (newRootItem != nullptr && newRootItem->ownerView != nullptr && newRootItem->ownerView != this)
        newRootItem->ownerView->setRootItem (nullptr);

    if (rootItem != nullptr)
        rootItem->setOwnerView (nullptr);

    // The drag highlight may refer to rows of the old tree, so it is hidden before the switch.
    hideDragHighlight();
    rootItem = newRootItem;

    if (newRootItem != nullptr)
        newRootItem->setOwnerView (this);

    // With the root row hidden its children must show, so the root is opened even when default
    // openness is off.
    if (rootItem != nullptr && (defaultOpenness || ! rootItemVisible))
        reopenRoot();

    // Positions are brought up to date before returning, unlike the other setters, which relayout
    // asynchronously.
    relayoutNow();
}

// Closing and opening again has the root build its children afresh.
void MTreeView::reopenRoot()
{
    // Closing first only when open makes the following open call always a change.
    if (rootItem->isOpen())
        rootItem->setOpenness (MTreeViewItem::Openness::opennessClosed);

    rootItem->setOpenness (MTreeViewItem::Openness::opennessOpen);
}

void MTreeView::setRootItemVisible (bool shouldBeVisible)
{
    rootItemVisible = shouldBeVisible;

    if (rootItem != nullptr && (defaultOpenness || ! shouldBeVisible))
        reopenRoot();

    requestAsyncRelayout();
}

void MTreeView::setDefaultOpenness (bool isOpenByDefault)
{
    if (defaultOpenness != isOpenByDefault)
    {
        defaultOpenness = isOpenByDefault;
        requestAsyncRelayout();
    }
}

void MTreeView::setIndentSize (int newIndentSize)
{
    if (indentSize != newIndentSize)
    {
        indentSize = newIndentSize;
        resized();
    }
}

int MTreeView::getIndentSize() const noexcept
{
    // A negative indent stands for the default of 8 pixels.
    return indentSize >= 0 ? indentSize : 8;
}

//==============================================================================
int MTreeView::getNumSelectedItems (int maximumDepthToSearchTo) const noexcept
{
    return rootItem != nullptr ? rootItem->countSelectedItemsRecursively (maximumDepthToSearchTo) : 0;
}

MTreeViewItem* MTreeView::getSelectedItem (int index) const noexcept
{
    return rootItem != nullptr ? rootItem->getSelectedItemWithIndex (index) : nullptr;
}

void MTreeView::clearSelectedItems()
{
    if (rootItem != nullptr)
        rootItem->deselectAllRecursively (nullptr);
}

int MTreeView::getNumRowsInTree() const
{
    if (rootItem == nullptr)
        return 0;

    // The hidden root row is not counted: a root with three shown children has getNumRows 4,
    // giving 3.
    return rootItem->getNumRows() - (rootItemVisible ? 0 : 1);
}

MTreeViewItem* MTreeView::getItemOnRow (int index) const
{
    if (rootItem == nullptr || index < 0)
        return nullptr;

    // Row numbers skip the hidden root, so view row 0 is the root's row 1.
    return rootItem->getItemOnRow (rootItemVisible ? index : index + 1);
}

MTreeViewItem* MTreeView::getItemAt (int yPosition) const
{
    auto* content = getContent();
    // Only the y position matters; x is fixed at 0, so any point across a row finds it.
    const auto point = content->getLocalPoint (this, juce::Point<int> (0, yPosition));

    if (auto* row = content->getItemComponentAt ({ 0, point.y }))
        return &row->getRepresentedItem();

    return nullptr;
}

juce::Viewport* MTreeView::getViewport() const noexcept
{
    return viewport.get();
}

//==============================================================================
void MTreeView::moveSelectedRow (int delta)
{
    const auto numRows = getNumRowsInTree();

    if (numRows <= 0)
        return;

    auto row = 0;

    if (auto* first = getSelectedItem (0))
        row = first->getRowNumberInTree();

    // With 20 rows, row 5 and a delta of -1073741823 clamp to row 0; 64-bit arithmetic keeps the
    // sum from overflowing.
    row = (int) juce::jlimit<juce::int64> (0, numRows - 1, (juce::int64) row + delta);

    for (;;)
    {
        auto* item = getItemOnRow (row);

        if (item == nullptr)
            return;

        if (item->canBeSelected())
        {
            item->setSelected (true, true);
            scrollToKeepItemVisible (item);
            return;
        }

        // A row that cannot be selected is passed over in the direction of travel; at the end of
        // the tree nextRow equals row and the loop stops.
        const auto nextRow = juce::jlimit (0, numRows - 1, row + (delta < 0 ? -1 : 1));

        if (nextRow == row)
            return;

        row = nextRow;
    }
}

void MTreeView::moveByPages (int numPages)
{
    auto* current = getSelectedItem (0);

    if (current == nullptr || numPages == 0)
        return;

    const auto position = current->getItemPosition (false);
    // The target lies one view height less one row per page away: an item at y 100, 20 high, in a
    // view 200 high gives 280 for one page down.
    const auto targetY = position.getY() + (getHeight() - position.getHeight()) * numPages;
    auto currentRow = current->getRowNumberInTree();

    for (;;)
    {
        moveSelectedRow (numPages > 0 ? 1 : -1);
        current = getSelectedItem (0);

        if (current == nullptr)
            return;

        const auto y = current->getItemPosition (false).getY();

        if ((numPages < 0 && y <= targetY) || (numPages > 0 && y >= targetY))
            return;

        const auto newRow = current->getRowNumberInTree();

        // The selection did not move, being at the end or facing only unselectable rows, so the
        // loop stops.
        if (newRow == currentRow)
            return;

        currentRow = newRow;
    }
}

bool MTreeView::toggleOpenSelectedItem()
{
    auto* first = getSelectedItem (0);

    // An item that cannot have children is left alone and false returned.
    if (first == nullptr || ! first->mightContainSubItems())
        return false;

    first->setOpenness (first->isOpen() ? MTreeViewItem::Openness::opennessClosed
                                        : MTreeViewItem::Openness::opennessOpen);
    return true;
}

void MTreeView::scrollToKeepItemVisible (const MTreeViewItem* item)
{
    // Items of another tree are ignored.
    if (item == nullptr || item->ownerView != this)
        return;

    requestAsyncRelayout();

    // A row hidden inside a closed folder is shown by that folder's row.
    auto* shown = item;

    // The loop keeps overwriting while climbing, so the outermost closed ancestor is the row
    // scrolled to.
    for (auto* ancestor = item->parentItem; ancestor != nullptr; ancestor = ancestor->parentItem)
        if (! ancestor->isOpen())
            shown = ancestor;

    const auto viewTop = viewport->getViewPositionY();
    const auto viewHeight = viewport->getMaximumVisibleHeight();

    // The item is brought into view with the least scrolling: above the view it is aligned to the
    // top, below it to the bottom, otherwise the view stays put.
    if (shown->y < viewTop)
        viewport->setViewPosition (viewport->getViewPositionX(), shown->y);
    else if (shown->y + shown->itemHeight > viewTop + viewHeight)
        viewport->setViewPosition (viewport->getViewPositionX(), shown->y + shown->itemHeight - viewHeight);
}

//==============================================================================
bool MTreeView::keyPressed (const juce::KeyPress& key)
{
    // The viewport never scrolls by keys. A command key the browser's tree
    // handler leaves goes on to the browser's own shortcuts and beyond.
    const bool used = onKey != nullptr && onKey (key);
    // Keys without a command modifier are always consumed, so the viewport never scrolls by them;
    // an unused command key returns false and travels on.
    return used || ! key.getModifiers().isCommandDown();
}

void MTreeView::resized()
{
    viewport->setBounds (getLocalBounds());
    requestAsyncRelayout();
}

void MTreeView::colourChanged()
{
    setOpaque (findColour (juce::TreeView::backgroundColourId).isOpaque());
    repaint();
}

void MTreeView::enablementChanged()
{
    repaint();
}

void MTreeView::paint (juce::Graphics& g)
{
    // Half-transparent dark grey is laid over black, giving an opaque grey.
    g.fillAll (juce::Colours::black);
    g.fillAll (juce::Colours::darkgrey.withAlpha ((juce::uint8) 0x80));
}

// The frame is 1.1 times as wide as the tree, so its right edge falls outside
// and the tree joins the list beside it without a line.
void MTreeView::paintOverChildren (juce::Graphics& g)
{
    g.setColour (juce::Colours::lightgrey.withAlpha ((juce::uint8) 0x80));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) getWidth() * 1.1f, (float) getHeight()), 1.0f);
}

//==============================================================================
void MTreeView::requestAsyncRelayout()
{
    if (viewport != nullptr)
        viewport->recalculatePositions (true);
}

void MTreeView::relayoutNow()
{
    if (viewport != nullptr)
        viewport->recalculatePositions (false);
}

MTreeView::ContentComponent* MTreeView::getContent() const noexcept
{
    // Null once the viewport has been reset in the destructor.
    return viewport != nullptr ? dynamic_cast<ContentComponent*> (viewport->getViewedComponent()) : nullptr;
}

void MTreeView::itemBeingDeleted (const MTreeViewItem* item)
{
    // Clearing the root pointer keeps the view from holding a deleted item.
    if (rootItem == item)
        rootItem = nullptr;

    if (auto* content = getContent())
    {
        if (content->isDraggingRowOf (item))
            hideDragHighlight();

        content->itemBeingDeleted (item);
    }

    // An insert-point highlight still placed at the deleted item is hidden too.
    if (dragInsertPointHighlight != nullptr && dragInsertPointHighlight->lastItem == item)
        hideDragHighlight();
}

void MTreeView::giveRowAccessibilityFocus (const MTreeViewItem& item)
{
    // Focus is given only when the item's row component exists and the row does not already hold
    // focus.
    if (auto* content = getContent())
        if (auto* row = content->getComponentForItem (&item))
            if (auto* handler = row->getAccessibilityHandler())
                if (! handler->hasFocus (false))
                    handler->grabFocus();
}
