// The framework's X declarations, which it shows only to who asks.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "XQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace testenv
{
    namespace
    {
        ::Display* display()
        {
            // Looks up the framework's window system without creating one. Before the framework
            // has a connection, every helper here does nothing or returns zero.
            auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
            return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
        }
    }

    int queuedXEvents()
    {
        if (display() == nullptr)
            return 0;

        // The framework's X lock keeps these calls from interleaving with the framework's own use
        // of the shared connection.
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        // QueuedAlready counts only events already read into the library's queue; it neither
        // flushes nor reads the socket.
        return juce::X11Symbols::getInstance()->xEventsQueued (display(), QueuedAlready);
    }

    void exposeWindow (void* nativeHandle)
    {
        if (display() == nullptr)
            return;

        juce::XWindowSystemUtilities::ScopedXLock xLock;
        auto* x = juce::X11Symbols::getInstance();
        // A width and height of zero cover the whole window, and True asks the server to send the
        // exposure.
        x->xClearArea (display(), (::Window) (juce::pointer_sized_uint) nativeHandle, 0, 0, 0, 0, True);
        x->xFlush (display());
    }

    void setWindowMapped (void* nativeHandle, bool mapped)
    {
        if (display() == nullptr)
            return;

        juce::XWindowSystemUtilities::ScopedXLock xLock;
        auto* x = juce::X11Symbols::getInstance();
        const auto window = (::Window) (juce::pointer_sized_uint) nativeHandle;

        if (mapped)
            x->xMapWindow (display(), window);
        else
            x->xUnmapWindow (display(), window);

        // xSync returns only after the server has handled the map or unmap.
        x->xSync (display(), False);
    }

    unsigned long xRequestsSent()
    {
        if (display() == nullptr)
            return 0;

        juce::XWindowSystemUtilities::ScopedXLock xLock;
        // NextRequest is the serial the next request will get, so one less is the serial of the
        // last request sent.
        return NextRequest (display()) - 1;
    }
}
