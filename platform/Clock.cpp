#include "platform/Clock.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX
#include <time.h>
#endif

namespace platform
{
    namespace
    {
        std::function<std::uint32_t()>& replacement()
        {
            static std::function<std::uint32_t()> clock;
            return clock;
        }

        std::uint32_t systemMilliseconds() noexcept
        {
#if JUCE_LINUX
            // The framework's count, from the same clock and in the same steps,
            // without the locked store of the last count it keeps for its own
            // approximate counter, which nothing here reads: the audio thread
            // asks every block.
            timespec t;
            clock_gettime (CLOCK_MONOTONIC, &t);
            const auto microseconds = (std::int64_t) t.tv_sec * 1000000 + (std::int64_t) t.tv_nsec / 1000;
            return (std::uint32_t) (microseconds / 1000);
#else
            return juce::Time::getMillisecondCounter();
#endif
        }
    }

    std::uint32_t millisecondCounter() noexcept
    {
        if (auto& clock = replacement())
            return clock();

        return systemMilliseconds();
    }

    void setMillisecondCounterForTesting (std::function<std::uint32_t()> clock)
    {
        replacement() = std::move (clock);
    }
}
