#include "processor/BandDrifts.h"

#include <algorithm>

void BandDrifts::add (RIZ5500<double>& band, DriftSource& source)
{
    jassert (count < maximumBands);
    drifts[(size_t) count++] = { &band, &source };
}

void BandDrifts::restart (std::uint32_t nowMs) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        auto& drift = drifts[(size_t) i];
        drift.intervalMs = (std::uint32_t) std::max (1, (int) drift.band->driftIntervalMs);
        drift.dueMs = nowMs + drift.intervalMs;
    }

    started = true;
}

void BandDrifts::advanceTo (std::uint32_t nowMs) noexcept
{
    if (! started)
        return;

    for (int i = 0; i < count; ++i)
    {
        auto& drift = drifts[(size_t) i];

        // The 32-bit counter wraps: time is measured as an unsigned distance.
        const auto lateMs = nowMs - drift.dueMs;

        if (lateMs > 0x7fffffffu)
            continue; // not due yet

        drift.band->driftBy (drift.source->nextDraw());

        // The next time counts from this one's due time, so the rate holds
        // whatever the block length; after a long pause it starts afresh.
        drift.dueMs = lateMs >= longestCatchUp * drift.intervalMs ? nowMs + drift.intervalMs
                                                                  : drift.dueMs + drift.intervalMs;
    }
}
