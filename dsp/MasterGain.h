#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** A gain stage that ramps linearly across each block from where the last
    block was headed to the current target. Any thread may store a new target
    at any time; an owner that wants no ramp stores the same value into both.
*/
class MasterGain
{
public:
    /** The first sample gets the previous gain; the ramp stops one step short
        of the target, which the next block starts from.
    */
    void process (juce::AudioBuffer<double>& buffer) noexcept
    {
        // Most stages sit at unity block after block: that is answered here,
        // without a call, and leaves every sample and the start as they are.
        if (previousGain.load() == 1.0 && targetGain.load() == 1.0)
            return;

        ramp (buffer);
    }

    std::atomic<double> targetGain { 0.0 };
    std::atomic<double> previousGain { 0.0 };

private:
    void ramp (juce::AudioBuffer<double>& buffer) noexcept;
};
