#pragma once

#include "dsp/RIZ5500.h"
#include "platform/DueTime.h"
#include "processor/DriftSource.h"

#include <array>
#include <cstdint>

/** The sections' equaliser bands drift on the audio thread, each at its own
    interval on the drift clock, so that no timer wakes the process for them;
    a drift only matters to blocks that are processed. Each band draws from its
    section's drift source, which tests seed. */
class BandDrifts
{
public:
    /** Before any restart; at most maximumBands. */
    void add (RIZ5500<double>& band, DriftSource& source);

    /** Each band is first due one of its intervals after nowMs. Not while blocks run. */
    void restart (std::uint32_t nowMs) noexcept;

    /** Draws once for each band that has come due by nowMs. Audio thread. */
    void advanceTo (std::uint32_t nowMs) noexcept;

    static constexpr int maximumBands = 4;

private:
    struct Drift
    {
        RIZ5500<double>* band = nullptr;
        DriftSource* source = nullptr;
        // On the 32-bit counter, which wraps.
        platform::DueTime<std::uint32_t> due;
    };

    std::array<Drift, maximumBands> drifts {};
    int count = 0;
};
