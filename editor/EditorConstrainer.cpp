#include "editor/EditorConstrainer.h"

juce::Rectangle<int> EditorConstrainer::parentArea() const
{
    auto* parent = editor.getParentComponent();

    if (parent == nullptr)
        return {};

    // The editor may be scaled inside its parent (a host's display scale):
    // its bounds are in the parent's units before that scale.
    return editor.getLocalArea (parent, parent->getLocalBounds()).withZeroOrigin();
}

void EditorConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                                     const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                                     bool isStretchingBottom, bool isStretchingRight)
{
    // Filling the parent is never a user's drag: the resizer corner moves the
    // editor's corner away from the parent's, which follows it only after.
    if (const auto whole = parentArea(); ! whole.isEmpty() && bounds == whole)
        return;

    juce::ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, isStretchingTop, isStretchingLeft,
                                                   isStretchingBottom, isStretchingRight);
}
