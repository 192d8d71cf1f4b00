/*
 * Makes the tree and its rows readable by assistive technology. The tree's handler carries a table
 * interface that turns a row number into the handler of the row component the content holds for
 * that item, so a row with no component reports none. Each row component gets a handler whose cell
 * interface gives its depth and the handlers of its open children. Its actions send focus, press,
 * menu and toggle requests back into the item, as a scroll, a synthetic click or a selection
 * change.
 */
#include "browser/MTreeViewParts.h"

// Assistive technology sees the tree as a one-column table whose rows are the
// row components in view.

namespace
{
    // Builds a one-click mouse event at the component's top-left (position {} is 0,0), with the
    // component as both event and originating component and the same time for press and event, so
    // accessibility actions can reuse itemClicked; the modifier passed tells a press (left button)
    // from a menu request (right button).
    juce::MouseEvent eventAtTopLeft (juce::Component& component, juce::ModifierKeys mods)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &component, &component, now, {}, now, 1, false);
    }
}

class MTreeView::TableInterface : public juce::AccessibilityTableInterface
{
public:
    explicit TableInterface (MTreeView& treeToUse) : tree (treeToUse) {}

    int getNumRows() const override { return tree.getNumRowsInTree(); }
    int getNumColumns() const override { return 1; }
    const juce::AccessibilityHandler* getHeaderHandler() const override { return nullptr; }
    const juce::AccessibilityHandler* getCellHandler (int, int) const override { return nullptr; }

    // Returns null when getItemOnRow gives no item or the content holds no component for it, which
    // is the case for rows outside the range that updateComponents keeps.
    const juce::AccessibilityHandler* getRowHandler (int row) const override
    {
        if (auto* content = tree.getContent())
            if (auto* rowComponent = content->getComponentForItem (tree.getItemOnRow (row)))
                return rowComponent->getAccessibilityHandler();

        return nullptr;
    }

    // Only row components get a span; its start is the item's row number in the tree and it always
    // covers one row.
    juce::Optional<Span> getRowSpan (const juce::AccessibilityHandler& handler) const override
    {
        if (auto* row = dynamic_cast<const ItemComponent*> (&handler.getComponent()))
            return Span { row->getRepresentedItem().getRowNumberInTree(), 1 };

        return juce::nullopt;
    }

    juce::Optional<Span> getColumnSpan (const juce::AccessibilityHandler&) const override
    {
        // With a single column every row spans column 0 only.
        return Span { 0, 1 };
    }

    // Showing a cell means scrolling its item into view; handlers that are not rows are ignored.
    void showCell (const juce::AccessibilityHandler& handler) const override
    {
        if (auto* row = dynamic_cast<const ItemComponent*> (&handler.getComponent()))
            tree.scrollToKeepItemVisible (&row->getRepresentedItem());
    }

private:
    MTreeView& tree;
};

std::unique_ptr<juce::AccessibilityHandler> MTreeView::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::tree, juce::AccessibilityActions(),
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<TableInterface> (*this) });
}

//==============================================================================
class MTreeView::ItemComponent::ItemCellInterface : public juce::AccessibilityCellInterface
{
public:
    explicit ItemCellInterface (ItemComponent& rowToUse) : row (rowToUse) {}

    // A hidden root has no row, so one is taken off the ancestor count: with the root hidden, a
    // child of the root has one ancestor and reports level 0.
    int getDisclosureLevel() const override
    {
        auto& item = row.getRepresentedItem();
        const auto rootHidden = item.ownerView != nullptr && ! item.ownerView->isRootItemVisible();
        return item.getNumAncestors() - (rootHidden ? 1 : 0);
    }

    // Empty for a closed item or one outside a tree; for an open item there is one entry per child
    // in child order, null where a child has no row component, so the vector length always equals
    // the child count.
    std::vector<const juce::AccessibilityHandler*> getDisclosedRows() const override
    {
        std::vector<const juce::AccessibilityHandler*> rows;
        auto& item = row.getRepresentedItem();

        if (item.ownerView == nullptr || ! item.isOpen())
            return rows;

        auto* content = item.ownerView->getContent();

        for (auto* child : item.subItems)
        {
            auto* childRow = content != nullptr ? content->getComponentForItem (child) : nullptr;
            rows.push_back (childRow != nullptr ? childRow->getAccessibilityHandler() : nullptr);
        }

        return rows;
    }

    // Points the row back to the tree's own handler, or null when the item is not in a tree.
    const juce::AccessibilityHandler* getTableHandler() const override
    {
        auto* tree = row.getRepresentedItem().ownerView;
        return tree != nullptr ? tree->getAccessibilityHandler() : nullptr;
    }

private:
    ItemComponent& row;
};

class MTreeView::ItemComponent::ItemAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    explicit ItemAccessibilityHandler (ItemComponent& rowToUse)
        : juce::AccessibilityHandler (rowToUse, juce::AccessibilityRole::treeItem, makeActions (rowToUse),
                                      Interfaces { std::make_unique<ItemCellInterface> (rowToUse) }),
          row (rowToUse)
    {
    }

    juce::String getTitle() const override { return row.getRepresentedItem().getAccessibilityName(); }
    juce::String getHelp() const override { return row.getRepresentedItem().getTooltip(); }

    // Starts from the base state marked as offscreen; selectable or multi-selectable follows the
    // tree's setting, and expanded or collapsed is reported only for items that might contain
    // sub-items.
    juce::AccessibleState getCurrentState() const override
    {
        auto& item = row.getRepresentedItem();
        auto state = juce::AccessibilityHandler::getCurrentState().withAccessibleOffscreen();

        if (item.ownerView != nullptr)
            state = item.ownerView->isMultiSelectEnabled() ? state.withMultiSelectable() : state.withSelectable();

        if (item.mightContainSubItems())
        {
            state = state.withExpandable();
            state = item.isOpen() ? state.withExpanded() : state.withCollapsed();
        }

        return item.isSelected() ? state.withSelected() : state;
    }

private:
    // The actions capture the row and its item by reference, so they hold only while this row
    // component exists and still represents that item.
    static juce::AccessibilityActions makeActions (ItemComponent& row)
    {
        auto& item = row.getRepresentedItem();

        return juce::AccessibilityActions()
            .addAction (juce::AccessibilityActionType::focus, [&item] {
                if (auto* tree = item.ownerView)
                    tree->scrollToKeepItemVisible (&item);
            })
            .addAction (juce::AccessibilityActionType::press, [&item, &row] {
                item.itemClicked (eventAtTopLeft (row, juce::ModifierKeys::leftButtonModifier));
            })
            .addAction (juce::AccessibilityActionType::showMenu, [&item, &row] {
                item.itemClicked (eventAtTopLeft (row, juce::ModifierKeys::rightButtonModifier));
            })
            .addAction (juce::AccessibilityActionType::toggle, [&item] {
                // Toggle deselects a selected item; an unselected one is first scrolled into view
                // and then selected. Nothing happens for an item outside a tree.
                auto* tree = item.ownerView;

                if (tree == nullptr)
                    return;

                if (item.isSelected())
                {
                    item.setSelected (false, true);
                    return;
                }

                tree->scrollToKeepItemVisible (&item);
                item.setSelected (true, true);
            });
    }

    ItemComponent& row;
};

std::unique_ptr<juce::AccessibilityHandler> MTreeView::ItemComponent::createAccessibilityHandler()
{
    return std::make_unique<ItemAccessibilityHandler> (*this);
}
