#pragma once

#include "dsp/VEXCore.h"

namespace vexcore
{
    /** A stereo pair through up to Filter::maxStagesInSeries biquad pairs in
        series, in place, in one pass, whether or not their coefficients still
        glide: every sample takes each stage's glide steps and then its
        recursion, both channels side by side in one register, before the next
        sample. The glides and recursions of one stage do not wait for those of
        the others, so they overlap instead of each stage waiting for the
        block to pass the one before.

        Each stage does the same operations in the same order as a Filter's
        own block (a glide that has landed stays exactly on its targets), so
        the same samples, glides and states to the bit. Every filter must be a
        biquad (Filter::readyAsBiquad()). */
    void glideBiquadPairsInSeries (Filter* const* lefts, Filter* const* rights, int count, double* leftSamples,
                                   double* rightSamples, int numSamples) noexcept;
}
