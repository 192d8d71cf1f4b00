#pragma once

#include <atomic>
#include <cstdint>

/** A peak-meter value that rises at once and falls linearly toward a floor.

    It behaves like a linear juce::SmoothedValue whose target is either the value
    it holds or the floor, but two threads may drive it at the same time: the
    audio thread raises it or starts its fall, a timer on the message thread
    advances the fall, and the editor reads it. The whole state (the value the
    fall started from and the steps left) lives in one lock-free atomic word, so
    every reader sees a value the meter really passed through.
*/
class MeterPeakLevel
{
public:
    explicit MeterPeakLevel (float floorDb = -60.0f) noexcept;

    /** Sets the length of a full fall and rests the meter on the floor. */
    void reset (int rampSteps) noexcept;

    /** Holds the given value, with no fall in progress. */
    void setCurrentAndTargetValue (float newValue) noexcept;

    /** A new reading: a higher one is shown at once; otherwise the meter starts
        falling toward the floor from where it stands, unless it already does. */
    void pushReading (float readingDb) noexcept;

    /** Moves a fall in progress on by the given number of steps. */
    void skip (int numSteps) noexcept;

    double getCurrentValue() const noexcept;
    double getTargetValue() const noexcept;
    bool isSmoothing() const noexcept;

private:
    struct State
    {
        float start; // the held value, or where the fall began
        int32_t stepsLeft;
    };

    static uint64_t pack (State) noexcept;
    static State unpack (uint64_t) noexcept;
    double valueOf (State) const noexcept;

    const float floor;
    std::atomic<int> rampSteps { 0 };
    std::atomic<uint64_t> state;

    static_assert (std::atomic<uint64_t>::is_always_lock_free, "the meter must not take a lock");
};
