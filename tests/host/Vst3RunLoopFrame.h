/*
 * Acts as the host side of a VST3 editor's frame and run loop for tests. The plug-in's
 * registration calls add to the handler and timer lists. serveOnce polls the registered
 * descriptors, calls each handler whose descriptor has input, and then fires each timer that is
 * due. serveUntil repeats serveOnce until a test's condition holds. Reference counting does
 * nothing, so whoever owns the object decides when it is destroyed.
 */
#pragma once

// The window frame and run loop a bare VST3 host hands the plug-in's editor:
// its file descriptors and timers are served on the thread that calls
// serveOnce, as a host's GUI thread serves them. How a resize is answered is
// the host's own choice.

#include "Vst3Abi.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace vst3abi
{
    struct RunLoopFrame : IPlugFrame, IRunLoop
    {
        using Clock = std::chrono::steady_clock;

        virtual ~RunLoopFrame() = default;

        tresult queryInterface (const TUID iid, void** obj) override
        {
            // A request for the base interface is answered with the IPlugFrame view.
            if (plugFrameIid == iid || funknownIid == iid)
                *obj = static_cast<IPlugFrame*> (this);
            else if (runLoopIid == iid)
                *obj = static_cast<IRunLoop*> (this);
            else
                return (*obj = nullptr), noInterface;

            return resultOk;
        }

        // Both counts stay at 1 whatever the calls, so releasing the last reference never destroys
        // the frame.
        uint32_t addRef() override { return 1; }
        uint32_t release() override { return 1; }

        tresult registerEventHandler (IEventHandler* handler, int fd) override
        {
            // Registrations are not merged, so a handler registered for two descriptors gets two
            // entries, and each is polled.
            handlers.push_back ({ handler, fd });
            return resultOk;
        }

        tresult unregisterEventHandler (IEventHandler* handler) override
        {
            // Every entry with this handler is removed, however many descriptors it was registered
            // for.
            handlers.erase (std::remove_if (handlers.begin(), handlers.end(), [&] (const auto& h) { return h.handler == handler; }), handlers.end());
            return resultOk;
        }

        tresult registerTimer (ITimerHandler* handler, uint64_t ms) override
        {
            // The first firing is one interval after registration. An interval of 0 is due on
            // every serveOnce.
            timers.push_back ({ handler, std::chrono::milliseconds (ms), Clock::now() + std::chrono::milliseconds (ms) });
            return resultOk;
        }

        tresult unregisterTimer (ITimerHandler* handler) override
        {
            timers.erase (std::remove_if (timers.begin(), timers.end(), [&] (const auto& t) { return t.handler == handler; }), timers.end());
            return resultOk;
        }

        // Serves whatever is due until the condition holds; false when it never did.
        bool serveUntil (const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds (30))
        {
            const auto end = Clock::now() + limit;

            // The condition is checked before anything is served, so it returns true at once,
            // having served nothing, when the condition already holds.
            while (! condition())
            {
                // The limit is only checked between serves, so the last serveOnce can end past it
                // by the 5 ms poll plus whatever the handlers take.
                if (Clock::now() > end)
                    return false;

                serveOnce();
            }

            return true;
        }

        void serveOnce()
        {
            std::vector<pollfd> fds;

            for (const auto& h : handlers)
                fds.push_back ({ h.fd, POLLIN, 0 });

            // With no descriptors, poll still waits the 5 ms timeout. This keeps serveUntil from
            // spinning.
            if (poll (fds.data(), fds.size(), 5) > 0)
                for (size_t i = 0; i < fds.size() && i < handlers.size(); ++i)
                    if ((fds[i].revents & POLLIN) != 0)
                        handlers[i].handler->onFDIsSet (fds[i].fd);

            // Indexing and re-reading the size on each pass keeps the loop valid if onTimer
            // registers or unregisters timers.
            for (size_t i = 0; i < timers.size(); ++i)
            {
                if (timers[i].due <= Clock::now())
                {
                    // Advancing from the old due time keeps the schedule fixed. A 10 ms timer
                    // served 35 ms late fires on this call and on each of the next three, until
                    // its due time passes now.
                    timers[i].due += timers[i].interval;
                    timers[i].handler->onTimer();
                }
            }
        }

        struct Handler
        {
            IEventHandler* handler;
            int fd;
        };

        struct Timer
        {
            ITimerHandler* handler;
            std::chrono::milliseconds interval;
            Clock::time_point due;
        };

        std::vector<Handler> handlers;
        std::vector<Timer> timers;
    };
}
