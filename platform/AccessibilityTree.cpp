/*
 * Forwards two kinds of tree or list change to a component's accessibility handler through one
 * helper, so a component with no handler yet is skipped quietly and never fails.
 */
#include "platform/AccessibilityTree.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace platform
{
    namespace
    {
        // A component without a window has no handler: nobody can be listening.
        void notify (juce::Component& component, juce::AccessibilityEvent event)
        {
            if (auto* handler = component.getAccessibilityHandler())
                handler->notifyAccessibilityEvent (event);
        }
    }

    void notifyAccessibilityStructureChanged (juce::Component& component)
    {
        notify (component, juce::AccessibilityEvent::structureChanged);
    }

    void notifyAccessibilityRowSelectionChanged (juce::Component& component)
    {
        notify (component, juce::AccessibilityEvent::rowSelectionChanged);
    }
}
