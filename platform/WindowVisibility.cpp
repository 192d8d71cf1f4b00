#include "platform/WindowVisibility.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_BSD
 #include <X11/Xlib.h>
#endif

namespace platform
{
   #if JUCE_LINUX || JUCE_BSD
    namespace
    {
        // A connection of our own: the framework's is not ours to share, and a
        // window's id names the same window on every connection to its server.
        ::Display* display()
        {
            static ::Display* connection = XOpenDisplay (nullptr);
            return connection;
        }

        int ignoreErrors (::Display*, XErrorEvent*) { return 0; }
    }

    bool isNativeWindowViewable (void* handle)
    {
        auto* d = display();

        if (d == nullptr || handle == nullptr)
            return true;

        // A window that went away between the question and the answer is not
        // shown; the framework's error handler must not hear of it.
        auto* previous = XSetErrorHandler (ignoreErrors);
        XWindowAttributes attributes {};
        const auto ok = XGetWindowAttributes (d, (::Window) (juce::pointer_sized_uint) handle, &attributes) != 0;
        XSetErrorHandler (previous);

        return ok && attributes.map_state == IsViewable;
    }
   #else
    bool isNativeWindowViewable (void*)
    {
        return true;
    }
   #endif
}
