#pragma once

#include <type_traits>

namespace platform
{
    /** When a periodic job is next due on a millisecond clock, and whether a
        run of it has come due. A late job catches up one run at a time; a job
        this many periods behind (a window that stalled, a pause in processing)
        starts afresh with one run instead of a burst.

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

        /** Whether a run is due by nowMs (never before start). If so, the due
            time moves one period on, or to one period from now when it was
            longestCatchUp periods behind; a caller that runs every run due asks
            again until the answer is false. */
        bool takeRun (Time nowMs) noexcept
        {
            if (! started || lateness (nowMs, dueMs) < 0.0)
                return false;

            const auto farBehind = lateness (nowMs, dueMs) >= (double) longestCatchUp * (double) periodMs;
            dueMs = (farBehind ? nowMs : dueMs) + periodMs;
            return true;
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
