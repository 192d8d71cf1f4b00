#include "processor/PluginProcessor.h"

#include "dsp/BufferConversion.h"
#include "dsp/WrittenWhole.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
    constexpr std::uint64_t signBit = std::uint64_t { 1 } << 63;
    constexpr std::uint64_t lowestExponentBit = std::uint64_t { 1 } << 52;

    // Segment length for the "Hammer" setting: the chain then runs its per-call
    // updates (smoothers, gain ramps, meters) once per segment.
    int hammerSegmentLength (int numSamples, float hammer) noexcept
    {
        const bool fine = hammer > 1.5f;

        if (numSamples >= 1024)
            return fine ? 128 : 512;
        // clang-format off
        if (numSamples >= 256)  return fine ? 64 : 128;
        if (numSamples >= 128)  return fine ? 32 : 64;
        // clang-format on
        return 32;
    }

    // A view of the first numChannels channels of part of a buffer. Up to 32
    // channels it lives on the stack, so building one never allocates.
    juce::AudioBuffer<double> channelView (juce::AudioBuffer<double>& buffer, int numChannels,
                                           int startSample, int numSamples)
    {
        return { buffer.getArrayOfWritePointers(), juce::jmin (numChannels, buffer.getNumChannels()),
                 startSample, numSamples };
    }
}

//==============================================================================
void PluginProcessor::prepareWorkingBuffers()
{
    const auto maxSamples = juce::jmax (1, (int) processSpec.maximumBlockSize);
    const auto mainChannels = juce::jmax (2, getMainBusNumInputChannels());
    const auto blockChannels = juce::jmax (mainChannels, getTotalNumInputChannels(), getTotalNumOutputChannels());

    // Sized once for the largest block and channel count; later blocks shrink
    // them without giving the storage back, so processing never allocates.
    const auto reserve = [maxSamples] (juce::AudioBuffer<double>& buffer, int numChannels) {
        buffer.setSize (numChannels, maxSamples, false, true, false);
        writeWhole (buffer);
    };

    reserve (mainBuffer, mainChannels);
    reserve (sidechainBuffer, mainChannels);
    reserve (bypassBuffer, mainChannels);
    reserve (sectionTwoBuffer, mainChannels);
    reserve (equaliserSideChainBuffer, mainChannels);
    reserve (hissBuffer, mainChannels);
    reserve (segmentBuffer, blockChannels);
    reserve (precisionBuffer, blockChannels);
}

int PluginProcessor::maximumChainBlockSize() const noexcept
{
    return juce::jmax (1, (int) processSpec.maximumBlockSize);
}

//==============================================================================
void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    if (buffer.getNumSamples() == 0)
        return;

    // Only the channels the chain reads are widened; the others are written
    // whole at the end.
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();
    precisionBuffer.setSize (numChannels, numSamples, false, false, true);
    convertChannels (buffer, precisionBuffer, channelsTheChainReads (numChannels));

    processSegmentBlockInDouble (precisionBuffer, midi, &buffer);
}

void PluginProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    if (buffer.getNumSamples() == 0)
        return;

    channelsTheChainReads (buffer.getNumChannels());
    processSegmentBlockInDouble (buffer, midi);
}

int PluginProcessor::channelsTheChainReads (int numChannels) noexcept
{
    // The side-chain's channels are read only while it is heard.
    sideChainHeard = scMirror.get() != 0.0f;
    return sideChainHeard ? numChannels : juce::jmin (getMainBusNumInputChannels(), numChannels);
}

void PluginProcessor::processSegmentBlockInDouble (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi,
                                                   juce::AudioBuffer<float>* narrowOutput)
{
    const auto numSamples = buffer.getNumSamples();
    const auto hammer = hammerMirror.get();
    auto segmentLength = hammer > 0.0f ? hammerSegmentLength (numSamples, hammer) : numSamples;

    // The blocks are sized for the prepared block length; a longer host block
    // is cut into pieces of that length instead of overrunning them.
    segmentLength = juce::jmin (segmentLength, maximumChainBlockSize());

    if (segmentLength >= numSamples)
    {
        processBlockInDouble (buffer, midi, narrowOutput);
        return;
    }

    const auto numChannels = buffer.getNumChannels();

    for (int start = 0; start < numSamples; start += segmentLength)
    {
        const auto length = juce::jmin (segmentLength, numSamples - start);
        segmentBuffer.setSize (numChannels, length, false, false, true);

        for (int channel = 0; channel < numChannels; ++channel)
            segmentBuffer.copyFrom (channel, 0, buffer, channel, start, length);

        processBlockInDouble (segmentBuffer, midi);

        for (int channel = 0; channel < numChannels; ++channel)
            buffer.copyFrom (channel, start, segmentBuffer, channel, 0, length);
    }

    if (narrowOutput != nullptr)
        convertDoubleBufferToFloat (buffer, *narrowOutput);
}

//==============================================================================
void PluginProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    if (buffer.getNumSamples() == 0)
        return;

    convertFlaotBufferToDouble (buffer, precisionBuffer);
    processBlockBypassed (precisionBuffer, midi);
    convertDoubleBufferToFloat (precisionBuffer, buffer);
}

void PluginProcessor::processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();

    if (numSamples == 0)
        return;

    auto& clipperReadout = outputClipper->gainReductionDb;
    clipperReadout.setTargetValue (0.0);
    clipperReadout.skip (numSamples);

    const auto mainChannels = getMainBusNumInputChannels();
    replaceNonFiniteSamples (buffer, buffer.getNumChannels(), numSamples);
    skipChainBlock();

    for (int start = 0; start < numSamples; start += maximumChainBlockSize())
    {
        auto piece = channelView (buffer, mainChannels, start,
                                  juce::jmin (maximumChainBlockSize(), numSamples - start));
        runAlignmentLines (piece, AlignmentPath::bypass);
    }

    for (int channel = mainChannels; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);
}

//==============================================================================
void PluginProcessor::replaceNonFiniteSamples (juce::AudioBuffer<double>& buffer, int numChannels,
                                               int numSamples) noexcept
{
    // One bad host sample would otherwise sit in the alignment lines and the
    // mixer and poison the blocks after it; silence takes its place.
    if (buffer.hasBeenCleared())
        return;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        // Looked for first without a branch per sample: nearly every block has
        // none. A sample is not finite when its exponent bits are all set; one
        // more in the exponent then carries into the top bit. Integer steps
        // alone, so the look takes whole registers at a time instead of a
        // comparison chained through a flag per sample.
        std::uint64_t carried = 0;

        for (int i = 0; i < numSamples; ++i)
        {
            std::uint64_t bits;
            std::memcpy (&bits, samples + i, sizeof bits);
            carried |= (bits & ~signBit) + lowestExponentBit;
        }

        if ((carried & signBit) == 0)
            continue;

        for (int i = 0; i < numSamples; ++i)
            if (! std::isfinite (samples[i]))
                samples[i] = 0.0;
    }
}
