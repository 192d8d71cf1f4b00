#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** A linear juce::SmoothedValue<double> that one thread drives and others use.

    The owning thread (the audio thread, or the preparing thread while the host
    does not render) advances and sets it like a SmoothedValue. Other threads may
    read its current and target values, which are published to atomics after
    every change, and may hand it a new target with requestTarget(), which the
    owner takes over at its next skip(). Nothing is locked and nothing allocates.
*/
class SharedSmoothedValue
{
public:
    explicit SharedSmoothedValue (double initialValue = 0.0) noexcept
        : value (initialValue),
          current (initialValue),
          target (initialValue)
    {
    }

    //==============================================================================
    // Owning thread only.
    void reset (int numSteps) noexcept
    {
        value.reset (juce::jmax (0, numSteps));
        publish();
    }
    void setCurrentAndTargetValue (double v) noexcept
    {
        value.setCurrentAndTargetValue (v);
        publish();
    }
    void setTargetValue (double v) noexcept
    {
        value.setTargetValue (v);
        publish();
    }

    /** Takes over a requested target, then advances by the given number of samples. */
    double skip (int numSamples) noexcept
    {
        // Looked at before it is taken: the exchange is a locked instruction,
        // and nearly every block has no request to take.
        if (targetRequested.load (std::memory_order_relaxed) && targetRequested.exchange (false, std::memory_order_acquire))
            value.setTargetValue (requestedTarget.load (std::memory_order_relaxed));

        value.skip (numSamples);
        publish();
        return value.getCurrentValue();
    }

    /** Whether skip() would leave it as it is: no target requested and no
        glide under way, so the current value is the target. */
    bool isSettled() const noexcept
    {
        return ! targetRequested.load (std::memory_order_relaxed) && ! value.isSmoothing();
    }

    //==============================================================================
    // Any thread.
    void requestTarget (double v) noexcept
    {
        requestedTarget.store (v, std::memory_order_relaxed);
        targetRequested.store (true, std::memory_order_release);
    }

    double getCurrentValue() const noexcept { return current.load (std::memory_order_relaxed); }
    double getTargetValue() const noexcept { return target.load (std::memory_order_relaxed); }

private:
    void publish() noexcept
    {
        current.store (value.getCurrentValue(), std::memory_order_relaxed);
        target.store (value.getTargetValue(), std::memory_order_relaxed);
    }

    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> value;
    std::atomic<double> current, target;
    std::atomic<double> requestedTarget { 0.0 };
    std::atomic<bool> targetRequested { false };
};
