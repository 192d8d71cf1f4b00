#include "dsp/MasterGain.h"

#include "platform/VectorOps.h"

#include <cstring>

void MasterGain::ramp (juce::AudioBuffer<double>& buffer) noexcept
{
    const auto start = previousGain.load();
    const auto end = targetGain.load();
    const auto numSamples = buffer.getNumSamples();

    // A gain of exactly 1 throughout leaves every sample as it is.
    const bool unity = start == 1.0 && end == 1.0;

    if (! unity && buffer.getNumChannels() > 0 && numSamples > 0 && ! buffer.hasBeenCleared())
    {
        const auto step = (end - start) / numSamples;

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            auto* samples = buffer.getWritePointer (ch);

            if (step == 0.0)
            {
                platform::scale (samples, start, samples, (std::size_t) numSamples);
                continue;
            }

            auto gain = start;

            for (int i = 0; i < numSamples; ++i)
            {
                samples[i] *= gain;
                gain += step;
            }
        }
    }

    // A target that arrived during the block becomes the next block's start.
    const auto next = targetGain.load();

    if (std::memcmp (&next, &start, sizeof next) != 0)
        previousGain.store (next);
}
