#include "browser/MTreeViewItem.h"

#include "look/FallbackTypeface.h"
#include "platform/FolderLinks.h"
#include "browser/FavoritesTreeItem.h"
#include "browser/MTreeItemFoldersFirstNaturalComparator.h"
#include "browser/MTreeView.h"
#include "presets/PresetFolderContents.h"
#include "platform/UntrustedFile.h"
#include "platform/DiskNames.h"

MTreeViewItem::MTreeViewItem (const juce::File& folderToShow, FolderCallback callback)
    : folder (folderToShow),
      onSelect (std::move (callback))
{
}

MTreeViewItem::~MTreeViewItem()
{
    if (ownerView != nullptr)
        ownerView->itemBeingDeleted (this);

    removeAllSubItemsFromList();
}

//==============================================================================
// The tree asks this for every row it paints and on every mouse move, so the
// answer is kept until the item's children are read again.
bool MTreeViewItem::mightContainSubItems()
{
    if (! hasSubFolders.has_value())
        hasSubFolders = ! isDeadEnd() && ! PresetFolderContents::visibleSubFolders (containmentRoot(), folder, true).isEmpty();

    return *hasSubFolders;
}

juce::String MTreeViewItem::getUniqueName() const
{
    return folder.getFullPathName();
}

void MTreeViewItem::itemOpennessChanged (bool isNowOpen)
{
    if (! isNowOpen)
        return;

    for (int i = subItems.size(); --i >= 0;)
    {
        if (subItems.getUnchecked (i)->getUniqueName() == FavoritesTreeItem::uniqueName)
            continue;

        std::unique_ptr<MTreeViewItem> child (subItems.removeAndReturn (i));
        child->parentItem = nullptr;
        child.reset();
        treeHasChanged();
    }

    // The whole listing is read before any child is made: a child opens (and
    // lists its own folder) the moment it is added, so no directory stays open
    // while the hierarchy below is built.
    const auto subFolders = isDeadEnd() ? juce::Array<juce::File>()
                                        : PresetFolderContents::visibleSubFolders (containmentRoot(), folder, false);
    hasSubFolders = ! subFolders.isEmpty();

    for (const auto& subFolder : subFolders)
        addSubItem (new MTreeViewItem (subFolder, onSelect), -1);

    postParentRelayout();

    if (subItems.size() >= 2)
    {
        MTreeItemFoldersFirstNaturalComparator comparator;
        subItems.sort (comparator);
    }
}

int MTreeViewItem::getItemWidth() const { return itemWidth; }
bool MTreeViewItem::canBeSelected() const { return true; }
std::unique_ptr<juce::Component> MTreeViewItem::createItemComponent() { return nullptr; }

void MTreeViewItem::paintItem (juce::Graphics& g, int width, int height)
{
    const auto indent = ownerView != nullptr ? ownerView->getIndentSize() : 8;
    g.setFont (FallbackTypeface::apply (juce::Font (0.9f * (float) height, juce::Font::plain)));

    const auto guideX = (float) (int) ((float) indent * 0.5f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x66));
    g.drawLine (guideX, 0.0f, guideX, (float) height);

    if (selected)
    {
        g.setColour (juce::Colours::lightgrey.withAlpha ((juce::uint8) 0x80));
        g.fillRect (0, 0, width, height);
    }

    g.setColour (juce::Colours::white);
    g.drawText (FallbackTypeface::visualOrder (platform::shown (folder.getFileName())),
                juce::Rectangle<float> ((float) indent + 5.0f, 0.0f, (float) juce::jmax (width, 0), (float) height),
                juce::Justification::centredLeft, true);
}

void MTreeViewItem::paintOpenCloseButton (juce::Graphics& g, const juce::Rectangle<float>& area,
                                          juce::Colour backgroundColour, bool isMouseOver)
{
    auto& look = ownerView != nullptr ? ownerView->getLookAndFeel() : juce::LookAndFeel::getDefaultLookAndFeel();
    look.drawTreeviewPlusMinusBox (g, area, backgroundColour, isOpen(), isMouseOver);
}

void MTreeViewItem::paintHorizontalConnectingLine (juce::Graphics& g, const juce::Line<float>& line)
{
    if (ownerView != nullptr)
        g.setColour (ownerView->findColour (juce::TreeView::linesColourId));

    g.drawLine (line);
}

void MTreeViewItem::paintVerticalConnectingLine (juce::Graphics& g, const juce::Line<float>& line)
{
    paintHorizontalConnectingLine (g, line);
}

bool MTreeViewItem::customComponentUsesMTreeViewMouseHandler() const { return false; }

// The press that reaches here has normally selected the item already, which
// reported its folder; reporting it again would list the folder once more.
// A press on the selected item leaves the list as it is.
void MTreeViewItem::itemClicked (const juce::MouseEvent&)
{
    if (parentItem != nullptr)
    {
        for (auto* sibling : parentItem->subItems)
            if (sibling != this)
                sibling->setSelected (false, false, juce::dontSendNotification);
    }
    else if (ownerView != nullptr && ownerView->getRootItem() != nullptr)
    {
        ownerView->getRootItem()->deselectAllRecursively (this);
    }

    if (selected)
        return;

    setSelected (true, true, juce::sendNotification);

    // An item that cannot be selected still reports its folder. Called on a
    // copy: the handler may replace this item's callback.
    if (! selected)
        if (auto callback = onSelect)
            callback (folder);
}

void MTreeViewItem::itemDoubleClicked (const juce::MouseEvent&)
{
    if (mightContainSubItems())
        setOpenness (isOpen() ? Openness::opennessClosed : Openness::opennessOpen);
}

void MTreeViewItem::itemSelectionChanged (bool isNowSelected)
{
    if (isNowSelected)
        if (auto callback = onSelect)
            callback (folder);
}

void MTreeViewItem::ownerViewChanged (MTreeView*) {}
juce::String MTreeViewItem::getTooltip() { return {}; }

juce::String MTreeViewItem::getAccessibilityName()
{
    const auto tooltip = getTooltip();

    if (tooltip.isNotEmpty())
        return tooltip;

    const auto depth = ownerView != nullptr ? getNumAncestors() - (ownerView->isRootItemVisible() ? 0 : 1) : 0;
    return "Level " + juce::String (depth) + " row " + juce::String (getIndexInParent());
}

//==============================================================================
void MTreeViewItem::treeHasChanged() const
{
    if (ownerView != nullptr)
        ownerView->requestAsyncRelayout();
}

void MTreeViewItem::postParentRelayout() const
{
    if (ownerView == nullptr)
        return;

    if (auto* parent = ownerView->getParentComponent())
    {
        juce::Component::SafePointer<juce::Component> target (parent);

        juce::MessageManager::callAsync ([target] {
            if (auto* component = target.getComponent())
                component->resized();
        });
    }
}

// The tree shows each real folder once. A folder link inside the tree leads
// either to a folder the tree reaches on its own path or out of the tree's top
// folder (to the whole disk, for a link to "/"); a folder that is one of its
// own ancestors (through a link or a bind mount) would make the tree, whose
// items open by default, build itself forever, and folders that link to one
// another would multiply into every path between them. Such a folder is
// shown, but never descended into.
bool MTreeViewItem::isDeadEnd() const
{
    if (parentItem == nullptr || folder.getFullPathName().isEmpty())
        return false;

    const MTreeViewItem* topFolderItem = nullptr;

    for (auto* ancestor = parentItem; ancestor != nullptr; ancestor = ancestor->parentItem)
        if (ancestor->folder.getFullPathName().isNotEmpty())
            topFolderItem = ancestor;

    if (topFolderItem == nullptr)
        return false;

    if (platform::isLink (folder))
        return true;

    const auto identity = platform::folderIdentity (folder);

    for (auto* ancestor = parentItem; ancestor != nullptr; ancestor = ancestor->parentItem)
        if (ancestor->folder.getFullPathName().isNotEmpty() && identity.has_value()
            && platform::folderIdentity (ancestor->folder) == identity)
            return true;

    return ! platform::resolvedLocation (folder).isAChildOf (platform::resolvedLocation (topFolderItem->folder));
}
