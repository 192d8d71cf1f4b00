#include "dsp/MDelayLine2.h"
#include "dsp/WrittenWhole.h"

#include <algorithm>

void MDelayLine2::prepare (const juce::dsp::ProcessSpec& spec, int longestDelay)
{
    // Every delay up to the ring's length minus one reads back the same
    // samples whatever the length, so a ring sized for the longest delay
    // behaves exactly as the one-second ring.
    bufferLength = longestDelay >= 0 ? longestDelay + 1 : static_cast<int> (spec.sampleRate);
    const auto numChannels = static_cast<int> (spec.numChannels);

    if (ring.getNumChannels() != numChannels || ring.getNumSamples() != bufferLength)
    {
        ring.setSize (numChannels, bufferLength);
        writeWhole (ring);
    }

    writePos.assign ((size_t) numChannels, 0);
    readPos.assign ((size_t) numChannels, 0);
    sampleRate = spec.sampleRate;
    ring.clear();
}

void MDelayLine2::reset() noexcept
{
    ring.clear();
}

void MDelayLine2::process (juce::AudioBuffer<double>& buffer) noexcept
{
    const auto L = bufferLength;
    const auto numChannels = std::min ({ buffer.getNumChannels(), ring.getNumChannels(), 2 });

    if (L <= 0)
        return;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        // A delay beyond the ring would read the wrong second of signal.
        const auto d = juce::jlimit (0, L - 1, static_cast<int> (delay[ch].load()));
        auto* samples = buffer.getWritePointer (ch);
        auto* r = ring.getWritePointer (ch);
        auto w = writePos[(size_t) ch];
        auto rd = readPos[(size_t) ch];

        // Both positions walk backwards, so the sample d steps ahead of the
        // read position is the one written d samples ago.
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            r[w] = samples[i];
            w = w == 0 ? L - 1 : w - 1;

            const auto at = rd + d;
            samples[i] = r[at >= L ? at - L : at];
            rd = rd == 0 ? L - 1 : rd - 1;
        }

        writePos[(size_t) ch] = w;
        readPos[(size_t) ch] = rd;
    }
}
