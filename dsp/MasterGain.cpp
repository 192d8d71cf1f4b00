#include "dsp/MasterGain.h"

#include "platform/VectorOps.h"

void MasterGain::process (juce::AudioBuffer<double>& buffer) noexcept
{
    const auto start = previousGain.load();
    const auto end = targetGain.load();
    const auto numSamples = buffer.getNumSamples();

    if (buffer.getNumChannels() > 0 && numSamples > 0 && ! buffer.hasBeenCleared())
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
    previousGain.exchange (targetGain.load());
}
