/*
 * Sends a value-changed event to the component's accessibility handler, doing nothing when it has
 * none.
 */
#include "platform/Accessibility.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace platform
{
    void notifyAccessibilityValueChanged (juce::Component& component)
    {
        if (auto* handler = component.getAccessibilityHandler())
            handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
    }
}
