// The framework's X declarations, which it shows only to who asks (Linux and BSD only).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "platform/WindowVisibility.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

#include <atomic>

namespace platform
{
#if JUCE_LINUX || JUCE_BSD
    namespace
    {
        std::atomic<bool> handingOver { false };

        void handQueuedEventsToTheLoop (::Display* display)
        {
            if (handingOver.exchange (true))
                return;

            const auto connection = juce::X11Symbols::getInstance()->xConnectionNumber (display);

            juce::MessageManager::callAsync ([connection] {
                handingOver = false;
                juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection);
            });
        }
    }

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
        int queued = 0;

        {
            juce::XWindowSystemUtilities::ScopedXLock xLock;
            auto* x = juce::X11Symbols::getInstance();
            ok = x->xGetWindowAttributes (display, (::Window) (juce::pointer_sized_uint) handle, &attributes) != 0;
            queued = x->xEventsQueued (display, QueuedAlready);
        }

        // The round trip reads every event the server had sent into the X
        // library's queue, where a run loop woken by the connection's socket
        // does not see it until more arrives: the window's first exposure could
        // wait there for seconds. Such events are handed to the loop at once.
        if (queued > 0)
            handQueuedEventsToTheLoop (display);

        return ok && attributes.map_state == IsViewable;
    }
#else
    bool isNativeWindowViewable (void*)
    {
        return true;
    }
#endif
}
