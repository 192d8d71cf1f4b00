#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** The random numbers and the clock behind a section's slow drifts.

    The product seeds the generator randomly, so no two instances drift alike;
    tests seed it and replace the clock (platform::setMillisecondCounterForTesting)
    so that two runs can be compared sample by sample. It lives inside its section,
    so drawing on the audio thread creates nothing there.
*/
class DriftSource
{
public:
    void setSeed (juce::int64 seed) noexcept;

    /** A value in [0, 0.01) in steps of 1e-6. */
    double nextDraw() noexcept;

    /** The 32-bit millisecond counter that times the drifts. */
    std::uint32_t nowMs() const noexcept;

private:
    juce::Random random; // seeded randomly on construction
};
