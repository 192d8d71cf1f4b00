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

    /** The next `count` draws, as that many calls of nextDraw() would give them. */
    void nextDraws (double* draws, int count) noexcept;

    /** Moves on as `count` draws would, without making them. */
    void skipDraws (int count) noexcept;

    /** The draw that the (ahead + 1)-th call of nextDraw() would give, without
        moving on; ahead below maximumAhead. */
    double drawAhead (int ahead) const noexcept;

    static constexpr int maximumAhead = 16;

    /** The 32-bit millisecond counter that times the drifts: the time held
        for the block in progress, or the clock's until one is held. */
    std::uint32_t nowMs() const noexcept;

    /** Holds the time of the block in progress, read from the clock once by
        whoever starts the block. Audio thread. */
    void holdTime (std::uint32_t blockMs) noexcept
    {
        heldMs = blockMs;
        held = true;
    }

private:
    /** The generator's seed after `steps` more steps, 1 to maximumAhead. */
    std::uint64_t seedAfter (int steps) const noexcept;

    juce::Random random; // seeded randomly on construction
    std::uint32_t heldMs = 0;
    bool held = false;
};
