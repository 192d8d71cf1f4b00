#pragma once

#include <cstdint>
#include <functional>

// The monotonic millisecond clock. Tests replace it so that anything timed by
// it (the equaliser drift) can be reproduced sample by sample.
namespace platform
{
    std::uint32_t millisecondCounter() noexcept;

    /** Replaces the clock; an empty function restores the real one. Not
        thread-safe: call it before any processing starts. */
    void setMillisecondCounterForTesting (std::function<std::uint32_t()> clock);
}
