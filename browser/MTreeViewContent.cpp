/*
 * Holds the row components inside the viewport and turns mouse gestures on them into item actions.
 * updateComponents walks the open part of the tree, keeps components only for rows near the
 * visible area, reuses existing ones by item and creates the rest, each with this component
 * listening to its mouse events. The mouse handlers convert those events to this component's
 * coordinates, then toggle, select, click, double-click or start a drag depending on where the
 * press lies relative to the item's content. buttonUnderMouse is a raw pointer into the owned
 * rows, cleared whenever that row is dropped. A resize only schedules an async update that asks
 * the tree to relayout.
 */
#include "browser/MTreeViewParts.h"

namespace
{
    // Depth-first, parent before children; children of closed items are skipped. includeItem is
    // false only for a hidden root, so its children still appear but it does not.
    void collectShownItems (MTreeViewItem& item, bool includeItem, std::vector<MTreeViewItem*>& shown)
    {
        if (includeItem)
            shown.push_back (&item);

        if (item.isOpen())
            for (auto* child : item.subItems)
                collectShownItems (*child, true, shown);
    }

    // Shifts the event so (0,0) is the item's top-left: a press at (50, 130) on an item at (24,
    // 120) becomes (26, 10).
    juce::MouseEvent relativeToItem (const juce::MouseEvent& e, juce::Rectangle<int> itemPosition)
    {
        return e.withNewPosition (e.position - itemPosition.getPosition().toFloat());
    }
}

MTreeView::ContentComponent::ContentComponent (MTreeView& tree)
    : owner (tree)
{
}

// Cancelling the pending update stops handleAsyncUpdate from reaching the tree after this
// component is gone; the hover pointer is cleared before the rows it may point at are destroyed.
MTreeView::ContentComponent::~ContentComponent()
{
    cancelPendingUpdate();
    buttonUnderMouse = nullptr;
    itemComponents.clear();
}

//==============================================================================
void MTreeView::ContentComponent::updateComponents()
{
    // Relies on the items' y values rising in the order collectShownItems returns them, as
    // relayout positions rows top to bottom.
    std::vector<MTreeViewItem*> shown;

    if (auto* root = owner.rootItem)
        collectShownItems (*root, owner.rootItemVisible, shown);

    // The rows in view and two more on each side get components.
    const auto top = -getY();
    // The viewport moves the content up by the scroll offset, so -getY() is the first visible y:
    // scrolled by 200, the content sits at y -200 and top is 200.
    const auto bottom = top + owner.viewport->getMaximumVisibleHeight();
    // first starts at the item count as a not-found marker and last at -1; with no shown items the
    // clamps give first 0 and last -1, and no row is kept.
    auto first = (int) shown.size();
    auto last = -1;

    for (int i = 0; i < (int) shown.size(); ++i)
    {
        // first is the first row whose bottom reaches the top edge, last the last row starting at
        // or above the bottom edge. With 20-pixel rows at 0, 20, 40, ..., top 45 and bottom 145
        // give first 2 and last 7; the margin then widens this to rows 0 to 9.
        if (first == (int) shown.size() && shown[(size_t) i]->y + shown[(size_t) i]->itemHeight >= top)
            first = i;

        if (shown[(size_t) i]->y <= bottom)
            last = i;
    }

    first = juce::jmax (0, first - 2);
    last = juce::jmin ((int) shown.size() - 1, last + 2);

    // Reused rows are moved out of itemComponents into kept, so whatever remains in itemComponents
    // afterwards is no longer wanted and is destroyed by the final assignment.
    std::vector<std::unique_ptr<ItemComponent>> kept;

    for (int i = first; i <= last; ++i)
    {
        auto* item = shown[(size_t) i];
        auto existing = std::find_if (itemComponents.begin(), itemComponents.end(),
                                      [item] (const auto& c) { return &c->getRepresentedItem() == item; });

        if (existing != itemComponents.end())
        {
            kept.push_back (std::move (*existing));
            itemComponents.erase (existing);
        }
        else
        {
            auto row = std::make_unique<ItemComponent> (*item);
            addAndMakeVisible (*row);
            // This component listens to each row, which is why every mouse handler below converts
            // events to its own coordinates first.
            row->addMouseListener (this, false);
            kept.push_back (std::move (row));
        }

        // Bounds are set on every pass, reused rows included, since a relayout can move an item's
        // y or height.
        kept.back()->setBounds (0, item->y, getWidth(), item->itemHeight);
    }

    // A row that the mouse is dragging stays until the gesture ends.
    for (auto& leftOver : itemComponents)
        if (leftOver != nullptr && leftOver->isMouseButtonDown (true) && isDragging)
            kept.push_back (std::move (leftOver));

    // A row about to be destroyed must not stay as the hover pointer, or it would dangle; entries
    // moved out for a drag are null, hence the checks.
    for (auto& leftOver : itemComponents)
        if (leftOver != nullptr && leftOver.get() == buttonUnderMouse)
            buttonUnderMouse = nullptr;

    // The assignment destroys every row component left in the old list.
    itemComponents = std::move (kept);
}

// Linear search; null when the item has no row component, which includes a null item.
MTreeView::ItemComponent* MTreeView::ContentComponent::getComponentForItem (const MTreeViewItem* item) const noexcept
{
    for (auto& row : itemComponents)
        if (&row->getRepresentedItem() == item)
            return row.get();

    return nullptr;
}

// Position is in this component's coordinates; the first row whose bounds contain it wins, or
// null.
MTreeView::ItemComponent* MTreeView::ContentComponent::getItemComponentAt (juce::Point<int> position) const
{
    for (auto& row : itemComponents)
        if (row->getBounds().contains (position))
            return row.get();

    return nullptr;
}

// Removes the row component of an item that is going away, clearing the hover pointer first if it
// pointed there; nothing happens when the item has no row.
void MTreeView::ContentComponent::itemBeingDeleted (const MTreeViewItem* item)
{
    auto row = std::find_if (itemComponents.begin(), itemComponents.end(),
                             [item] (const auto& c) { return &c->getRepresentedItem() == item; });

    if (row == itemComponents.end())
        return;

    if (row->get() == buttonUnderMouse)
        buttonUnderMouse = nullptr;

    itemComponents.erase (row);
}

// True only while a drag gesture started here and that item's row still has the mouse button down.
bool MTreeView::ContentComponent::isDraggingRowOf (const MTreeViewItem* item) const
{
    auto* row = getComponentForItem (item);
    return row != nullptr && isDragging && row->isMouseButtonDown (true);
}

//==============================================================================
void MTreeView::ContentComponent::updateButtonUnderMouse (const juce::MouseEvent& e)
{
    // The hover area is the indent-wide strip just left of the item's content, and only for items
    // that might contain sub-items: content at x 40 with indent 8 makes x 32 to 39 the hotspot.
    ItemComponent* newButton = nullptr;

    if (owner.openCloseButtonsVisible)
    {
        if (auto* row = getItemComponentAt (e.getPosition()))
        {
            auto& item = row->getRepresentedItem();
            const auto x = item.getItemPosition (false).getX();

            if (e.x >= x - owner.getIndentSize() && e.x < x && item.mightContainSubItems())
                newButton = row;
        }
    }

    // Flags change only when the hovered row changes: the old row is told the mouse left before
    // the new row is told it arrived.
    if (newButton != buttonUnderMouse)
    {
        if (buttonUnderMouse != nullptr)
            buttonUnderMouse->setMouseIsOverButton (false);

        buttonUnderMouse = newButton;

        if (buttonUnderMouse != nullptr)
            buttonUnderMouse->setMouseIsOverButton (true);
    }
}

// Move, exit and up only refresh which marker the mouse hovers; they reach here from the rows
// through the mouse listener.
void MTreeView::ContentComponent::mouseMove (const juce::MouseEvent& e)
{
    updateButtonUnderMouse (e.getEventRelativeTo (this));
}

void MTreeView::ContentComponent::mouseExit (const juce::MouseEvent& e)
{
    updateButtonUnderMouse (e.getEventRelativeTo (this));
}

void MTreeView::ContentComponent::mouseDown (const juce::MouseEvent& event)
{
    const auto e = event.getEventRelativeTo (this);
    updateButtonUnderMouse (e);

    // Every press starts a fresh gesture: the drag flag is reset and the guard is released, which
    // puts back the viewport's scroll-on-drag mode saved at the last drag start.
    isDragging = false;
    scrollOnDragGuard.reset();

    // A disabled tree still updates the hover marker but takes no action.
    if (! owner.isEnabled())
        return;

    auto* row = getItemComponentAt (e.getPosition());

    if (row == nullptr)
        return;

    auto& item = row->getRepresentedItem();
    const auto position = item.getItemPosition (false);

    // Left of the content with markers shown, a press inside the indent-wide strip toggles the
    // folder and a press further left does nothing; in both cases the item is neither selected nor
    // clicked.
    if (e.x < position.getX() && owner.openCloseButtonsVisible)
    {
        // The marker strip toggles the folder without selecting it.
        if (e.x >= position.getX() - owner.getIndentSize())
            item.setOpenness (item.isOpen() ? MTreeViewItem::Openness::opennessClosed
                                            : MTreeViewItem::Openness::opennessOpen);
        return;
    }

    // With markers hidden, a press in the indentation still selects the item, but only a press on
    // the content reaches itemClicked.
    item.setSelected (true, true);

    if (e.x >= position.getX())
        item.itemClicked (relativeToItem (e, position));
}

void MTreeView::ContentComponent::mouseUp (const juce::MouseEvent& e)
{
    updateButtonUnderMouse (e.getEventRelativeTo (this));
}

void MTreeView::ContentComponent::mouseDoubleClick (const juce::MouseEvent& event)
{
    const auto e = event.getEventRelativeTo (this);

    // A third click of a run is ignored; a double click on the marker strip is skipped too, since
    // each of its presses already toggled the folder.
    if (e.getNumberOfClicks() == 3 || ! owner.isEnabled())
        return;

    if (auto* row = getItemComponentAt (e.getPosition()))
    {
        auto& item = row->getRepresentedItem();
        const auto position = item.getItemPosition (false);

        if (e.x >= position.getX() || ! owner.openCloseButtonsVisible)
            item.itemDoubleClicked (relativeToItem (e, position));
    }
}

void MTreeView::ContentComponent::mouseDrag (const juce::MouseEvent& event)
{
    const auto e = event.getEventRelativeTo (this);

    // Starts at most once per gesture, once the pointer has moved 5 pixels from the press, and
    // never for popup-menu presses; the flag is set before trying, so a refused drag is not
    // retried until the next press.
    if (owner.isEnabled() && ! isDragging && ! e.mouseWasClicked()
        && e.getDistanceFromDragStart() >= 5 && ! e.mods.isPopupMenu())
    {
        isDragging = true;
        startDragIfWanted (e);
    }
}

void MTreeView::ContentComponent::startDragIfWanted (const juce::MouseEvent& e)
{
    // Uses the press position, so the row under the original press is dragged even after the
    // pointer has moved to another row; a press in the indentation never drags.
    auto* row = getItemComponentAt (e.getMouseDownPosition());

    if (row == nullptr)
        return;

    auto& item = row->getRepresentedItem();
    auto position = item.getItemPosition (false);

    if (e.getMouseDownX() < position.getX())
        return;

    const auto description = item.getDragSourceDescription();

    // A void or empty-string description means the item is not draggable; a drag also needs a drag
    // container among the parents.
    if (description.isVoid() || (description.isString() && description.toString().isEmpty()))
        return;

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);

    if (container == nullptr)
        return;

    position.setHeight (item.itemHeight);
    // The snapshot is made at twice the row's size and handed on with the same scale, so it shows
    // at row size with more detail.
    const auto imageScale = 2.0f;
    const auto image = owner.createDragImage (item, imageScale);

    // Offset from the pointer to the row's top-left keeps the image where the row was: row at (24,
    // 120), pointer at (60, 130) gives (-36, -10).
    const auto offset = position.getPosition() - e.getPosition();
    container->startDragging (description, &owner, juce::ScaledImage (image, imageScale), true, &offset, &e.source);

    // Stops the viewport from scrolling with the drag until the next press or until this component
    // is destroyed.
    scrollOnDragGuard = std::make_unique<ScrollOnDragGuard> (*owner.viewport);
}

// The row paints white text over the tree's dark background, which the tree
// paints itself: a snapshot of the row alone would be white on nothing, a
// blank bar over a light window.
juce::Image MTreeView::createDragImage (const MTreeViewItem& item, float scale) const
{
    // Empty image when there is no content or the row has no area.
    auto* content = getContent();

    if (content == nullptr)
        return {};

    auto position = item.getItemPosition (false);
    position.setHeight (item.itemHeight);

    if (position.isEmpty())
        return {};

    auto background = findColour (juce::TreeView::backgroundColourId);

    // A transparent tree background is replaced by black so the fill under the row always has a
    // colour.
    if (background.isTransparent())
        background = juce::Colours::black;

    // The snapshot covers just the row, at the content's display scale times the requested scale,
    // so the new image is sized to match it.
    const auto row = content->createComponentSnapshot (position, true, juce::Component::getApproximateScaleFactorForComponent (content) * scale);
    juce::Image image (juce::Image::ARGB, row.getWidth(), row.getHeight(), true);

    {
        juce::Graphics g (image);
        // The background is forced opaque before the row is drawn over it; the whole picture is
        // then made 80% opaque.
        g.fillAll (background.withAlpha (1.0f));
        g.drawImageAt (row, 0, 0);
    }

    image.multiplyAllAlphas (0.8f);
    return image;
}

// Saves the viewport's scroll-on-drag mode and switches it off; the destructor puts the saved mode
// back.
MTreeView::ContentComponent::ScrollOnDragGuard::ScrollOnDragGuard (juce::Viewport& v)
    : viewport (v),
      previousMode (v.getScrollOnDragMode())
{
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::never);
}

MTreeView::ContentComponent::ScrollOnDragGuard::~ScrollOnDragGuard()
{
    viewport.setScrollOnDragMode (previousMode);
}

//==============================================================================
void MTreeView::ContentComponent::resized()
{
    // Several resizes within one message cycle become a single request to the tree.
    triggerAsyncUpdate();
}

void MTreeView::ContentComponent::handleAsyncUpdate()
{
    owner.requestAsyncRelayout();
}

// The tooltip of the row under the mouse, or the tree's own when the mouse is over no row.
juce::String MTreeView::ContentComponent::getTooltip()
{
    if (auto* row = getItemComponentAt (getMouseXYRelative()))
        return row->getRepresentedItem().getTooltip();

    return owner.getTooltip();
}

// Ignored by assistive technology, so rows appear directly under the tree's table.
std::unique_ptr<juce::AccessibilityHandler> MTreeView::ContentComponent::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::ignored);
}
