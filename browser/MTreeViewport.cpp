/*
 * Scrolls the tree's content and gathers relayout requests. recalculatePositions sets a flag and
 * then runs the update now or on the message thread. The update places every item from the root,
 * sizes the content to fit, and rebuilds the row components. Scrolling also sets a flag so the
 * same update sends one accessibility structure notice.
 */
#include "browser/MTreeViewParts.h"

#include "platform/AccessibilityTree.h"

MTreeView::MTreeViewport::MTreeViewport (MTreeView& tree)
    : owner (tree)
{
}

MTreeView::MTreeViewport::~MTreeViewport()
{
    // Cancelled so that no queued update runs on a destroyed viewport.
    cancelPendingUpdate();
}

void MTreeView::MTreeViewport::recalculatePositions (bool async)
{
    needsRecalculating = true;

    if (async)
        triggerAsyncUpdate();
    else
        handleAsyncUpdate();
}

// The tree takes every key first, so the viewport never scrolls by keys.
bool MTreeView::MTreeViewport::keyPressed (const juce::KeyPress& key)
{
    return owner.keyPressed (key);
}

void MTreeView::MTreeViewport::visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea)
{
    // A horizontal move leaves the row rebuild to the content's own async update; any other change
    // rebuilds the rows at once.
    const auto scrolledSideways = newVisibleArea.getX() != lastX;
    lastX = newVisibleArea.getX();

    if (auto* content = owner.getContent())
    {
        if (scrolledSideways)
            content->requestUpdate();
        else
            content->updateComponents();
    }

    repaint();
    structureChanged = true;
    triggerAsyncUpdate();
}

void MTreeView::MTreeViewport::handleAsyncUpdate()
{
    if (structureChanged)
    {
        structureChanged = false;
        platform::notifyAccessibilityStructureChanged (owner);
    }

    if (! needsRecalculating)
        return;

    needsRecalculating = false;
    auto* content = owner.getContent();

    if (content == nullptr)
        return;

    if (auto* root = owner.rootItem)
    {
        // With the root hidden, layout starts one root row above 0, so the root's children begin
        // at y 0 and the content loses that row's height.
        const auto start = owner.rootItemVisible ? 0 : -root->itemHeight;
        root->updatePositions (start);
        // The content is at least as wide as the view, or else the widest item plus 50 pixels.
        content->setSize (juce::jmax (getMaximumVisibleWidth(), root->totalWidth + 50), root->totalHeight + start);
    }
    else
    {
        content->setSize (0, 0);
    }

    content->updateComponents();
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> MTreeView::MTreeViewport::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::ignored);
}
