#pragma once

#include <type_traits>

namespace platform
{
    /** When a periodic job is next due on a millisecond clock, and how many of
        its runs have come due. A late clock catches up; a job this many periods
        behind (a window that stalled, a pause in processing) starts afresh with
        one run instead of a burst.

        Time is a double (a clock with fractions of a millisecond) or an unsigned
        counter, whose wrap is harmless: distances are taken modulo its range.
        No allocation, no lock: the audio thread may use one. */
    template <typename Time>
    class DueTime
    {
    public:
        static constexpr int longestCatchUp = 4;

        /** The first run is due one period after nowMs. */
        void start (Time nowMs, Time periodMsToUse) noexcept
        {
            periodMs = periodMsToUse;
            dueMs = nowMs + periodMs;
            started = true;
        }

        bool isStarted() const noexcept { return started; }

        /** The runs due by nowMs (none before start); the due time moves past them. */
        int takeDue (Time nowMs) noexcept
        {
            if (! started)
                return 0;

            if (lateness (nowMs, dueMs) >= (double) longestCatchUp * (double) periodMs)
                dueMs = nowMs;

            int runs = 0;

            for (; lateness (nowMs, dueMs) >= 0.0; ++runs)
                dueMs += periodMs;

            return runs;
        }

    private:
        static double lateness (Time nowMs, Time due) noexcept
        {
            if constexpr (std::is_floating_point_v<Time>)
                return nowMs - due;
            else
                return (double) static_cast<std::make_signed_t<Time>> (nowMs - due);
        }

        Time periodMs {}, dueMs {};
        bool started = false;
    };
}
