/*
 * Delays every channel by a whole number of samples through a ring per channel. Each chunk is
 * written at the write index and read back from delaySamples behind it, with both copies split
 * where they pass the ring's end. prepare must run again after delayTime changes.
 */
#include "dsp/MDelayLine.h"
#include "dsp/WrittenWhole.h"

#include <algorithm>

void MDelayLine::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    // Truncated to whole samples: 0.01 s at 48000 Hz gives 480.
    delaySamples = static_cast<int> (static_cast<double> (delayTime) * spec.sampleRate);
    // The ring has room for the delay plus one whole chunk, so writing a chunk never overwrites
    // samples that the same chunk still reads.
    bufferLength = delaySamples + static_cast<int> (spec.maximumBlockSize);

    const auto numChannels = static_cast<int> (spec.numChannels);

    if (ring.getNumChannels() != numChannels || ring.getNumSamples() != bufferLength)
    {
        ring.setSize (numChannels, bufferLength);
        writeWhole (ring);
    }

    ring.clear();
    writeIndex = 0;
}

void MDelayLine::reset() noexcept
{
    ring.clear();
    writeIndex = 0;
}

void MDelayLine::process (juce::AudioBuffer<double>& buffer) noexcept
{
    if (bypassed.load() || bufferLength <= 0)
        return;

    // A block longer than the prepared maximum would overrun the ring; it is
    // delayed in pieces that fit, which gives the same result.
    const auto chunk = std::max (1, static_cast<int> (spec.maximumBlockSize));

    for (int start = 0; start < buffer.getNumSamples(); start += chunk)
        processChunk (buffer, start, std::min (chunk, buffer.getNumSamples() - start));
}

void MDelayLine::processChunk (juce::AudioBuffer<double>& buffer, int start, int n) noexcept
{
    const auto L = bufferLength;
    const auto numChannels = std::min (buffer.getNumChannels(), ring.getNumChannels());

    // Write first, so that a delay of 0 hands the block straight back.
    const auto writeStart = writeIndex % L;
    const auto firstWrite = std::min (n, L - writeStart);

    // The read starts delaySamples behind the write start, wrapped into the ring.
    auto readStart = writeStart - delaySamples;

    if (readStart < 0)
        readStart += L;

    const auto firstRead = std::min (n, L - readStart);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        ring.copyFrom (ch, writeStart, buffer, ch, start, firstWrite);

        if (firstWrite < n)
            ring.copyFrom (ch, 0, buffer, ch, start + firstWrite, n - firstWrite);

        buffer.copyFrom (ch, start, ring, ch, readStart, firstRead);

        if (firstRead < n)
            buffer.copyFrom (ch, start + firstRead, ring, ch, 0, n - firstRead);
    }

    writeIndex = (writeIndex + n) % L;
}
