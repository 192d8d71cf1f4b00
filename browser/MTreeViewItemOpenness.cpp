/*
 * Records which items of a branch are open as a tree of XML elements, and re-reads branches from
 * disk while keeping that record. getOpennessState and restoreOpennessState match items by their
 * unique name, the full path. OpennessRestorer records the state when it is built and applies it
 * when it is destroyed, around a rebuild. Both refresh methods clear the children and call
 * itemOpennessChanged (true) to list them again: one for this item's branch at once, the other for
 * the presets branch later on the message thread.
 */
#include "browser/MTreeViewItem.h"

#include "browser/MTreeView.h"

// Items open by default in the browser's tree, so what is worth recording is
// which folders the user closed: a rebuilt branch comes back all open and the
// recorded state closes them again.

std::unique_ptr<juce::XmlElement> MTreeViewItem::getOpennessState() const
{
    const auto name = getUniqueName();

    // The invisible root has an empty path and records nothing.
    if (name.isEmpty())
        return nullptr;

    std::unique_ptr<juce::XmlElement> state;

    if (isOpen())
    {
        // A fully open branch in a tree that opens by default is not recorded: a rebuild gives the
        // same result.
        if (ownerView != nullptr && ownerView->areItemsOpenByDefault() && isFullyOpen())
            return nullptr;

        state = std::make_unique<juce::XmlElement> ("OPEN");

        // Children with nothing to record are left out, and restoring puts such children back to
        // their default openness.
        for (auto* child : subItems)
            if (auto childState = child->getOpennessState())
                state->addChildElement (childState.release());
    }
    else
    {
        if (ownerView != nullptr && ! ownerView->areItemsOpenByDefault())
            return nullptr;

        state = std::make_unique<juce::XmlElement> ("CLOSED");
    }

    state->setAttribute ("id", name);
    return state;
}

void MTreeViewItem::restoreOpennessState (const juce::XmlElement& state)
{
    // Tags are compared ignoring case, and any other tag is ignored.
    if (state.getTagName().equalsIgnoreCase ("CLOSED"))
    {
        if (isOpen())
            setOpenness (Openness::opennessClosed);

        return;
    }

    if (! state.getTagName().equalsIgnoreCase ("OPEN"))
        return;

    if (! isOpen())
        setOpenness (Openness::opennessOpen);

    // A child is removed once it is matched, so a repeated id finds no second child.
    juce::Array<MTreeViewItem*> unmatched (subItems.begin(), subItems.size());

    for (auto* childState : state.getChildIterator())
    {
        const auto id = childState->getStringAttribute ("id");

        for (int i = 0; i < unmatched.size(); ++i)
        {
            if (unmatched.getUnchecked (i)->getUniqueName() == id)
            {
                unmatched.removeAndReturn (i)->restoreOpennessState (*childState);
                break;
            }
        }
    }

    // In a tree that opens by default, children missing from the record come back open.
    for (auto* child : unmatched)
        child->setOpenness (Openness::opennessDefault);
}

MTreeViewItem::OpennessRestorer::OpennessRestorer (MTreeViewItem& itemToRestore)
    : item (itemToRestore),
      savedState (itemToRestore.getOpennessState())
{
}

MTreeViewItem::OpennessRestorer::~OpennessRestorer()
{
    if (savedState != nullptr)
        item.restoreOpennessState (*savedState);
}

//==============================================================================
void MTreeViewItem::refreshWholeTreeAndSelect (const juce::File&)
{
    if (ownerView == nullptr)
        return;

    {
        // The state is recorded before the children are cleared and applied at the closing brace,
        // after they are listed again.
        OpennessRestorer restorer (*this);
        setOpen (true);
        clearSubItems();
        itemOpennessChanged (true);
    }

    auto* view = ownerView;
    view->requestAsyncRelayout();

    // Opened again because the restored state closes this item if it was recorded closed.
    setOpen (true);
    setSelected (true, true);
    view->scrollToKeepItemVisible (this);

    if (auto* panel = view->getParentComponent())
        panel->resized();
}

MTreeViewItem* MTreeViewItem::findItemForFolder (const juce::File& folderSought)
{
    // Paths are compared as exact strings, with no resolving of links and no case folding.
    if (folder.getFullPathName() == folderSought.getFullPathName())
        return this;

    // Opening lists an item's children, so the search opens every item it passes through,
    // including branches that do not hold the folder.
    setOpen (true);

    for (auto* child : subItems)
        if (auto* found = child->findItemForFolder (folderSought))
            return found;

    return nullptr;
}

void MTreeViewItem::refreshEntireTreeAsyncSelect (const juce::File& folderToSelect)
{
    if (ownerView == nullptr)
        return;

    // The call runs later and the view may be gone by then.
    juce::Component::SafePointer<MTreeView> safeView (ownerView);

    juce::MessageManager::callAsync ([safeView, folderToSelect] {
        auto* view = safeView.getComponent();

        if (view == nullptr)
            return;

        juce::Component::SafePointer<juce::Component> panel (view->getParentComponent());
        auto* root = view->getRootItem();

        // Without a second child under the root, only the panel's layout runs.
        if (root != nullptr && root->getNumSubItems() >= 2)
        {
            auto* presetsRoot = root->getSubItem (1);
            auto savedState = presetsRoot->getOpennessState();

            presetsRoot->setOpen (true);
            presetsRoot->clearSubItems();
            presetsRoot->itemOpennessChanged (true);
            view->requestAsyncRelayout();

            if (auto* found = presetsRoot->findItemForFolder (folderToSelect))
            {
                found->setOpen (true);
                found->setSelected (true, true);

                // The selection ran the browser's folder handler, which may
                // have rebuilt the tree: touch nothing that went away.
                if (safeView == nullptr || safeView->getRootItem() != root || root->getSubItem (1) != presetsRoot)
                    return;

                view->scrollToKeepItemVisible (found);
            }

            // Applied after the search, this closes again the folders the user had closed that the
            // search opened.
            if (savedState != nullptr)
                presetsRoot->restoreOpennessState (*savedState);
        }

        // The panel is held by a SafePointer, because the selection handler may have deleted it.
        if (auto* component = panel.getComponent())
            component->resized();
    });
}
