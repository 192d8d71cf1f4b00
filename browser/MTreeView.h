#pragma once

#include "browser/MTreeViewItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The preset browser's scrollable folder tree. Rows are indented by depth,
    with an open/close marker before every folder that has visible sub-folders.
    Every key goes to onKey; the browser drives the selection through
    moveSelectedRow, moveByPages and toggleOpenSelectedItem.

    The tree refers to its root item but never owns items. Work that the items
    defer (the owner's relayout after a folder opens, a refresh after a drop)
    reaches the tree's parent component through weak references only. */
class MTreeView : public juce::Component, public juce::SettableTooltipClient, public juce::FileDragAndDropTarget, public juce::DragAndDropTarget
{
public:
    /** The tree's own look interface; the tree itself calls none of these: the
        indent falls back to a constant and items draw their markers through the
        framework's tree look. */
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;
        virtual void drawTreeviewPlusMinusBox (juce::Graphics&, const juce::Rectangle<float>& area,
                                               juce::Colour backgroundColour, bool isItemOpen, bool isMouseOver) = 0;
        virtual bool areLinesDrawnForMTreeView (MTreeView&) = 0;
        virtual int getMTreeViewIndentSize (MTreeView&) = 0;
    };

    explicit MTreeView (const juce::String& name = {});
    ~MTreeView() override;

    /** Receives every key that reaches the tree; the tree reports each key as
        used, except a command key that onKey leaves, which travels on. */
    std::function<bool (const juce::KeyPress&)> onKey;

    //==============================================================================
    void setRootItem (MTreeViewItem* newRootItem);
    MTreeViewItem* getRootItem() const noexcept { return rootItem; }
    void setRootItemVisible (bool shouldBeVisible);
    bool isRootItemVisible() const noexcept { return rootItemVisible; }
    void setDefaultOpenness (bool isOpenByDefault);
    bool areItemsOpenByDefault() const noexcept { return defaultOpenness; }
    void setIndentSize (int newIndentSize);
    /** Pixels per level: 8 while no size has been set. */
    int getIndentSize() const noexcept;
    bool isMultiSelectEnabled() const noexcept { return multiSelectEnabled; }
    bool areOpenCloseButtonsVisible() const noexcept { return openCloseButtonsVisible; }

    int getNumSelectedItems (int maximumDepthToSearchTo = -1) const noexcept;
    MTreeViewItem* getSelectedItem (int index) const noexcept;
    void clearSelectedItems();
    /** Rows shown, the hidden root not counted. */
    int getNumRowsInTree() const;
    MTreeViewItem* getItemOnRow (int index) const;
    /** The item whose row lies at this y in the tree's coordinates, or null. */
    MTreeViewItem* getItemAt (int yPosition) const;

    void scrollToKeepItemVisible (const MTreeViewItem* item);
    juce::Viewport* getViewport() const noexcept;

    void moveSelectedRow (int delta);
    void moveByPages (int numPages);
    bool toggleOpenSelectedItem();

    //==============================================================================
    void enablementChanged() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void colourChanged() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    /** Where a drop at this point (tree coordinates) would go. */
    struct InsertPoint
    {
        juce::Point<int> pos;
        MTreeViewItem* item = nullptr;
        int insertIndex = 0;
    };

    /** The target of a drag of these files (an empty list for a drag inside
        the program) at this point. */
    InsertPoint getInsertPosition (juce::Point<int> point, const juce::StringArray& files,
                                   const SourceDetails& details) const;

    /** The picture a drag of this item's row carries: the row as the tree
        shows it, on the tree's background, at this many pixels per point. */
    juce::Image createDragImage (const MTreeViewItem& item, float scale) const;

private:
    friend class MTreeViewItem;

    class ContentComponent;
    class ItemComponent;
    class MTreeViewport;
    class InsertPointHighlight;
    class TargetGroupHighlight;
    class TableInterface;

    void requestAsyncRelayout();
    void relayoutNow();
    void reopenRoot();
    ContentComponent* getContent() const noexcept;
    void itemBeingDeleted (const MTreeViewItem* item);
    void giveRowAccessibilityFocus (const MTreeViewItem& item);

    bool isInterestedIn (MTreeViewItem& item, const juce::StringArray& files, const SourceDetails& details) const;
    void handleDrag (const juce::StringArray& files, const SourceDetails& details);
    void handleDrop (const juce::StringArray& files, const SourceDetails& details);
    void showDragHighlight (const InsertPoint& insertPoint);
    void hideDragHighlight() noexcept;

    std::unique_ptr<MTreeViewport> viewport;
    MTreeViewItem* rootItem = nullptr;
    std::unique_ptr<InsertPointHighlight> dragInsertPointHighlight;
    std::unique_ptr<TargetGroupHighlight> dragTargetGroupHighlight;
    int indentSize = -1;
    bool defaultOpenness = false;
    bool rootItemVisible = true;
    bool multiSelectEnabled = false;
    bool openCloseButtonsVisible = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MTreeView)
};
