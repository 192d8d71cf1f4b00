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
    sampleRate = spec.sampleRate;
    ring.clear();
}

void MDelayLine2::reset() noexcept
{
    ring.clear();
}

namespace
{
    // The ring is written and read walking backwards: `count` values from
    // position `from` down, on from the ring's end once below its start.
    void writeDown (double* ring, int length, int from, const double* values, int count) noexcept
    {
        const auto first = std::min (count, from + 1);

        for (int j = 0; j < first; ++j)
            ring[from - j] = values[j];

        for (int j = first; j < count; ++j)
            ring[length - 1 - (j - first)] = values[j];
    }

    void readDown (const double* ring, int length, int from, double* values, int count) noexcept
    {
        const auto first = std::min (count, from + 1);

        for (int j = 0; j < first; ++j)
            values[j] = ring[from - j];

        for (int j = first; j < count; ++j)
            values[j] = ring[length - 1 - (j - first)];
    }
}

void MDelayLine2::process (juce::AudioBuffer<double>& buffer) noexcept
{
    const auto L = bufferLength;
    const auto numChannels = std::min ({ buffer.getNumChannels(), ring.getNumChannels(), 2 });
    const auto n = buffer.getNumSamples();

    if (L <= 0)
        return;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        // A delay beyond the ring would read the wrong second of signal.
        const auto d = juce::jlimit (0, L - 1, static_cast<int> (delay[ch].load()));
        auto* samples = buffer.getWritePointer (ch);
        auto* r = ring.getWritePointer (ch);
        auto w = writePos[(size_t) ch];

        // Both positions walk backwards together, so the sample d steps ahead
        // of the write position is the one written d samples ago. A run of up
        // to L - d samples may be written whole before it is read: none of it
        // overwrites a sample the run still reads. A run of up to d samples
        // may be read whole before it is written: all it reads was written
        // before it. Each run is as long as the way that allows longer ones.
        constexpr int heldRun = 64;
        const auto readFirst = std::min (d, heldRun) > L - d;
        const auto longest = readFirst ? std::min (d, heldRun) : L - d;

        for (int start = 0; start < n;)
        {
            const auto count = std::min (n - start, longest);
            const auto at = w + d >= L ? w + d - L : w + d;
            auto* run = samples + start;

            if (readFirst)
            {
                double held[heldRun];
                readDown (r, L, at, held, count);
                writeDown (r, L, w, run, count);
                std::copy (held, held + count, run);
            }
            else
            {
                writeDown (r, L, w, run, count);
                readDown (r, L, at, run, count);
            }

            w = w - count < 0 ? w - count + L : w - count;
            start += count;
        }

        writePos[(size_t) ch] = w;
    }
}
