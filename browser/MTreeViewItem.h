#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

class MTreeView;

/** One folder of the preset tree. An item learns its sub-folders from the disk
    each time it opens; a click selects it and reports its folder through
    onSelect. The owner view never owns items: each item owns its children. */
class MTreeViewItem
{
public:
    using FolderCallback = std::function<void (const juce::File&)>;

    enum class Openness
    {
        opennessDefault = 0,
        opennessClosed = 1,
        opennessOpen = 2
    };

    MTreeViewItem (const juce::File& folder, FolderCallback onSelect);
    virtual ~MTreeViewItem();

    //==============================================================================
    virtual bool mightContainSubItems();
    virtual juce::String getUniqueName() const;
    virtual void itemOpennessChanged (bool isNowOpen);
    virtual int getItemWidth() const;
    virtual bool canBeSelected() const;
    virtual std::unique_ptr<juce::Component> createItemComponent();
    virtual void paintItem (juce::Graphics& g, int width, int height);
    virtual void paintOpenCloseButton (juce::Graphics& g, const juce::Rectangle<float>& area,
                                       juce::Colour backgroundColour, bool isMouseOver);
    virtual void paintHorizontalConnectingLine (juce::Graphics& g, const juce::Line<float>& line);
    virtual void paintVerticalConnectingLine (juce::Graphics& g, const juce::Line<float>& line);
    virtual bool customComponentUsesMTreeViewMouseHandler() const;
    virtual void itemClicked (const juce::MouseEvent& e);
    virtual void itemDoubleClicked (const juce::MouseEvent& e);
    virtual void itemSelectionChanged (bool isNowSelected);
    virtual void ownerViewChanged (MTreeView* newOwner);
    virtual juce::String getTooltip();
    virtual juce::String getAccessibilityName();
    virtual juce::var getDragSourceDescription();
    virtual bool isInterestedInFileDrag (const juce::StringArray& files);
    virtual void filesDropped (const juce::StringArray& files, int insertIndex);
    virtual bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details);
    virtual void itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int insertIndex);

    /** A folder's drag description ("kind" "dir"): true, with the folder named by
        "path" (an empty file when the path is missing or not absolute). */
    static bool parseDirDrag (const juce::var& description, juce::File& folderOut);

    /** The preset list's drag description ("kind" "files"): true when it names
        at least one file ("paths"; a path that is not absolute gives an empty file). */
    static bool parseFilesDrag (const juce::var& description, juce::Array<juce::File>& filesOut);

    //==============================================================================
    MTreeViewItem* getParentItem() const noexcept { return parentItem; }
    int getNumSubItems() const noexcept { return subItems.size(); }
    MTreeViewItem* getSubItem (int index) const noexcept { return subItems[index]; }
    int getIndexInParent() const noexcept;
    bool isLastOfSiblings() const noexcept;
    /** The number of ancestors. */
    int getNumAncestors() const noexcept;
    bool isSelected() const noexcept { return selected; }

    void setOwnerView (MTreeView* newOwner);
    /** Takes ownership; a null item is ignored, a negative or too large position appends. */
    void addSubItem (MTreeViewItem* newItem, int insertPosition = -1);
    void removeAllSubItemsFromList();
    void clearSubItems();

    Openness getOpenness() const noexcept { return openness; }
    void setOpenness (Openness newOpenness);
    bool isOpen() const noexcept;
    void setOpen (bool shouldBeOpen);
    bool isFullyOpen() const noexcept;

    void setSelected (bool shouldBeSelected, bool deselectOtherItemsFirst,
                      juce::NotificationType notification = juce::sendNotification);
    void deselectAllRecursively (MTreeViewItem* itemToIgnore);
    MTreeViewItem* getSelectedItemWithIndex (int index) noexcept;
    int countSelectedItemsRecursively (int depth) const noexcept;

    int getNumRows() const noexcept;
    int getRowNumberInTree() const noexcept;
    /** The item shown on a row counted from this item (0 is the item itself), or null. */
    MTreeViewItem* getItemOnRow (int row) noexcept;
    /** (indent, y, width, totalHeight) in the tree's content, or moved by the
        scrolling when relativeToTreeViewTopLeft is set. */
    juce::Rectangle<int> getItemPosition (bool relativeToTreeViewTopLeft) const noexcept;
    void updatePositions (int newY);

    //==============================================================================
    /** The branch's openness as "OPEN"/"CLOSED" elements carrying "id"; null when
        there is nothing to record. */
    std::unique_ptr<juce::XmlElement> getOpennessState() const;
    void restoreOpennessState (const juce::XmlElement& state);

    /** Records an item's openness state and applies it again when it goes out of scope. */
    class OpennessRestorer
    {
    public:
        explicit OpennessRestorer (MTreeViewItem& item);
        ~OpennessRestorer();

    private:
        MTreeViewItem& item;
        std::unique_ptr<juce::XmlElement> savedState;

        JUCE_DECLARE_NON_COPYABLE (OpennessRestorer)
    };

    /** Re-reads this item's branch from disk at once, keeps closed what was
        closed, then selects the item and shows it. */
    void refreshWholeTreeAndSelect (const juce::File& folder);

    /** Later on the message thread: re-reads the whole presets branch (the
        root's second child), selects folder and keeps closed what was closed. */
    void refreshEntireTreeAsyncSelect (const juce::File& folder);

    //==============================================================================
    juce::File folder;
    FolderCallback onSelect;
    MTreeView* ownerView = nullptr;
    MTreeViewItem* parentItem = nullptr;
    juce::OwnedArray<MTreeViewItem> subItems;
    Openness openness = Openness::opennessDefault;
    int y = 0;
    int itemHeight = 20;
    int totalHeight = 0;
    int itemWidth = 50;
    int totalWidth = 0;
    bool selected = false;
    bool drawLinesInside = false;
    bool drawLinesSet = false;

private:
    // Whether the folder has a visible sub-folder, as last read from the disk.
    std::optional<bool> hasSubFolders;

    void treeHasChanged() const;
    void postParentRelayout() const;
    bool isDeadEnd() const;
    MTreeViewItem* findItemForFolder (const juce::File& folderSought);
    juce::File containmentRoot() const;
    bool takesDrops() const;
    bool canTake (const juce::File& preset) const;
    void announceMove (const juce::File& from, const juce::File& to) const;
    void showDropResult (const juce::File& target);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MTreeViewItem)
};
