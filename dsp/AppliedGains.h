#pragma once

#include <limits>

/** Gains applied to samples, with what a gain-reduction readout needs of
    them: |20 log10 g| falls towards a gain of 1 from either side, so a block's
    largest reduction is that of its lowest or its highest positive gain, or
    that of a gain of 0 or less. */
struct AppliedGains
{
    /** out[i] = in[i] * gains[i] (out may be in), noting each gain. Built
        also for AVX2, the loader picking the widest form the processor runs;
        the same samples and notes on each. */
    void apply (const double* in, const double* gains, double* out, int numSamples) noexcept;

    /** The lowest and the highest gain that moved from 1 and lies above 0
        (max() and 0 while none has). */
    double lowest = std::numeric_limits<double>::max(), highest = 0.0;

    /** Whether a gain moved to 0 or below, or is not a number. */
    bool cut = false;
};
