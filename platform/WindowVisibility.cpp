// The framework's X declarations, which it shows only to who asks (Linux and BSD only).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "platform/WindowVisibility.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace platform
{
#if JUCE_LINUX || JUCE_BSD
    bool isNativeWindowViewable (void* handle)
    {
        // The framework's own connection, under its lock and with its error
        // handling: a window that went away between the question and the
        // answer is simply not shown, and nothing else hears of it.
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

        if (display == nullptr || handle == nullptr)
            return true;

        XWindowAttributes attributes {};
        bool ok = false;

        {
            juce::XWindowSystemUtilities::ScopedXLock xLock;
            ok = juce::X11Symbols::getInstance()->xGetWindowAttributes (display, (::Window) (juce::pointer_sized_uint) handle, &attributes) != 0;
        }

        return ok && attributes.map_state == IsViewable;
    }
#else
    bool isNativeWindowViewable (void*)
    {
        return true;
    }
#endif
}
