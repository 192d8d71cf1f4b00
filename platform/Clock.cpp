#include "platform/Clock.h"

#include <juce_core/juce_core.h>

namespace platform
{
    namespace
    {
        std::function<std::uint32_t()>& replacement()
        {
            static std::function<std::uint32_t()> clock;
            return clock;
        }
    }

    std::uint32_t millisecondCounter() noexcept
    {
        if (auto& clock = replacement())
            return clock();

        return juce::Time::getMillisecondCounter();
    }

    void setMillisecondCounterForTesting (std::function<std::uint32_t()> clock)
    {
        replacement() = std::move (clock);
    }
}
