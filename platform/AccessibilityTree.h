#pragma once

namespace juce
{
    class Component;
}

namespace platform
{
    /** Tells assistive technology that rows of a tree or list came or went. */
    void notifyAccessibilityStructureChanged (juce::Component& component);

    /** Tells assistive technology that the selected row of a tree or list changed. */
    void notifyAccessibilityRowSelectionChanged (juce::Component& component);
}
