#include "processor/BandDrifts.h"

#include <algorithm>

void BandDrifts::add (RIZ5500<double>& band, DriftSource& source)
{
    jassert (count < maximumBands);
    drifts[(size_t) count++] = { &band, &source, {} };
}

void BandDrifts::restart (std::uint32_t nowMs) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        auto& drift = drifts[(size_t) i];
        drift.due.start (nowMs, (std::uint32_t) std::max (1, (int) drift.band->driftIntervalMs));
    }
}

void BandDrifts::advanceTo (std::uint32_t nowMs) noexcept
{
    // At most one draw a block: a band that fell behind catches up over the
    // blocks that follow.
    for (int i = 0; i < count; ++i)
        if (auto& drift = drifts[(size_t) i]; drift.due.takeRun (nowMs))
            drift.band->driftBy (drift.source->nextDraw());
}
