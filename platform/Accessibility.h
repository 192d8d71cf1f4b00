#pragma once

namespace juce
{
    class Component;
}

namespace platform
{
    /** Tells assistive technology that the component's value or selection changed. */
    void notifyAccessibilityValueChanged (juce::Component& component);
}
