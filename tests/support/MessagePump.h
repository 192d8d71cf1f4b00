#pragma once

#include <juce_events/juce_events.h>

#include <memory>

namespace juce
{
    // The framework's own one-message step (the dispatch loop is compiled out
    // when modal loops are off).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace testpump
{
    /** Delivers posted messages and timer callbacks until `done` holds or the
        time is up; true when `done` held. The default time only stops a test
        that hangs: a loaded machine may take seconds for what takes
        milliseconds alone. */
    template <typename Condition>
    bool until (Condition done, int timeoutMs = 60000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! done())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        }

        return true;
    }

    /** Delivers every message posted before the call: waits for one posted
        after them to arrive. */
    inline bool throughPosted (int timeoutMs = 60000)
    {
        auto reached = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([reached] { *reached = true; });
        return until ([&reached] { return *reached; }, timeoutMs);
    }
}
