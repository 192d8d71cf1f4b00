#pragma once

#include <juce_core/juce_core.h>

/** The arithmetic the meters share: readings made safe for drawing, frame
    choice and the displayed numbers. */
namespace meters
{
    /** A reading limited to [bottom, top]. NaN and -inf count as the bottom of
        the scale and +inf as its top, so no frame index or text comes from them. */
    float clampReading (float value, float bottom, float top) noexcept;

    /** The frame of a strip of `frameCount` frames that shows proportion p:
        round((frameCount - 1) * p), halves away from zero, p limited to [0, 1]
        (NaN gives 0). -1 when the strip has no frames. */
    int frameFor (float proportion, int frameCount) noexcept;

    /** The proportion of a level strip for a reading in dB: the span (by default
        -60..0 dB) on a curve that spreads the upper part of the scale. */
    float levelProportion (float db, juce::Range<float> span = { -60.0f, 0.0f }) noexcept;

    /** A displayed number with exactly this many decimals ("-57.00", "12.0");
        a negative zero reads as zero. */
    juce::String numberText (float value, int decimals);
}
