#pragma once

// The tree's nested classes; only the tree's own sources include this.

#include "browser/MTreeView.h"

#include <vector>

/** Scrolls the content. Relayouts are requested here and coalesce into one
    update on the message thread. */
class MTreeView::MTreeViewport : public juce::Viewport, private juce::AsyncUpdater
{
public:
    explicit MTreeViewport (MTreeView& tree);
    ~MTreeViewport() override;

    /** Marks the layout stale and runs it at the next update, or at once. */
    void recalculatePositions (bool async);

    bool keyPressed (const juce::KeyPress& key) override;
    void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;

private:
    void handleAsyncUpdate() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    MTreeView& owner;
    int lastX = -1;
    bool structureChanged = false;
    bool needsRecalculating = false;
};

/** One row: draws its item and, left of the row's indent, the item's marker. */
class MTreeView::ItemComponent : public juce::Component, public juce::TooltipClient
{
public:
    explicit ItemComponent (MTreeViewItem& itemToRepresent);

    MTreeViewItem& getRepresentedItem() const noexcept { return item; }
    void setMouseIsOverButton (bool isOver);

    void paint (juce::Graphics& g) override;
    void resized() override;
    juce::String getTooltip() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    class ItemAccessibilityHandler;
    class ItemCellInterface;

private:
    void paintConnectingLines (juce::Graphics& g, int depth, int indent);

    MTreeViewItem& item;
    std::unique_ptr<juce::Component> customComponent;
    bool mouseIsOverButton = false;
};

/** The viewport's viewed component: holds the row components of the rows in
    view (and two more on each side) and handles the mouse for all rows. */
class MTreeView::ContentComponent : public juce::Component, public juce::TooltipClient, private juce::AsyncUpdater
{
public:
    explicit ContentComponent (MTreeView& tree);
    ~ContentComponent() override;

    void updateComponents();
    void requestUpdate() { triggerAsyncUpdate(); }
    ItemComponent* getComponentForItem (const MTreeViewItem* item) const noexcept;
    ItemComponent* getItemComponentAt (juce::Point<int> position) const;
    void itemBeingDeleted (const MTreeViewItem* item);
    bool isDraggingRowOf (const MTreeViewItem* item) const;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void resized() override;
    juce::String getTooltip() override;

private:
    void handleAsyncUpdate() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void updateButtonUnderMouse (const juce::MouseEvent& e);
    void startDragIfWanted (const juce::MouseEvent& e);

    // Stops the viewport from scrolling by mouse drags while a row is dragged.
    struct ScrollOnDragGuard
    {
        explicit ScrollOnDragGuard (juce::Viewport& v);
        ~ScrollOnDragGuard();

        juce::Viewport& viewport;
        juce::Viewport::ScrollOnDragMode previousMode;
    };

    MTreeView& owner;
    std::vector<std::unique_ptr<ItemComponent>> itemComponents;
    ItemComponent* buttonUnderMouse = nullptr;
    bool isDragging = false;
    std::unique_ptr<ScrollOnDragGuard> scrollOnDragGuard;
};

/** The line with a ring that marks where a drop would insert. */
class MTreeView::InsertPointHighlight : public juce::Component
{
public:
    InsertPointHighlight();

    void setTargetPosition (const InsertPoint& insertPoint, int width) noexcept;
    void paint (juce::Graphics& g) override;

    MTreeViewItem* lastItem = nullptr;
    int lastIndex = 0;
};

/** The rounded frame round the folder that would take a drop. */
class MTreeView::TargetGroupHighlight : public juce::Component
{
public:
    TargetGroupHighlight();

    void setTargetPosition (MTreeViewItem* item) noexcept;
    void paint (juce::Graphics& g) override;
};
