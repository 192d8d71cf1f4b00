/*
 * Converts audio buffers between float and double by casting each sample. convertInto resizes the
 * destination to the source's channel and sample counts, with reallocation avoided, and then
 * converts each channel. convertToNew first builds a destination of the right size, so that resize
 * changes nothing. convertChannels does not resize at all and relies on the caller's sizes.
 */
#include "dsp/BufferConversion.h"

namespace
{
    template <typename Source, typename Destination>
    void convertChannel (const juce::AudioBuffer<Source>& source, juce::AudioBuffer<Destination>& destination,
                         int channel) noexcept
    {
        const auto numSamples = source.getNumSamples();
        const auto* in = source.getReadPointer (channel);
        auto* out = destination.getWritePointer (channel);

        for (int i = 0; i < numSamples; ++i)
            out[i] = static_cast<Destination> (in[i]);
    }

    template <typename Source, typename Destination>
    void convertInto (const juce::AudioBuffer<Source>& source, juce::AudioBuffer<Destination>& destination) noexcept
    {
        const auto numChannels = source.getNumChannels();
        const auto numSamples = source.getNumSamples();

        // The flags are: existing content not kept, extra space not cleared, and reallocation
        // avoided, so a destination that is already large enough only has its size changed.
        destination.setSize (numChannels, numSamples, false, false, true);

        if (numChannels == 0 || numSamples == 0)
        {
            // An empty source leaves the destination cleared, so it is flagged clear instead of
            // holding old samples.
            destination.clear();
            return;
        }

        for (int ch = 0; ch < numChannels; ++ch)
            convertChannel (source, destination, ch);
    }

    template <typename Source, typename Destination>
    juce::AudioBuffer<Destination> convertToNew (const juce::AudioBuffer<Source>& source)
    {
        juce::AudioBuffer<Destination> destination (source.getNumChannels(), source.getNumSamples());
        convertInto (source, destination);
        return destination;
    }
}

juce::AudioBuffer<double> convertFlaotBufferToDouble (const juce::AudioBuffer<float>& source)
{
    return convertToNew<float, double> (source);
}

juce::AudioBuffer<float> convertDoubleBufferToFloat (const juce::AudioBuffer<double>& source)
{
    return convertToNew<double, float> (source);
}

void convertFlaotBufferToDouble (const juce::AudioBuffer<float>& source, juce::AudioBuffer<double>& destination) noexcept
{
    convertInto (source, destination);
}

void convertDoubleBufferToFloat (const juce::AudioBuffer<double>& source, juce::AudioBuffer<float>& destination) noexcept
{
    convertInto (source, destination);
}

void convertChannels (const juce::AudioBuffer<float>& source, juce::AudioBuffer<double>& destination,
                      int numChannels) noexcept
{
    // No size checks: both buffers need numChannels channels, and the destination needs at least
    // as many samples as the source.
    for (int ch = 0; ch < numChannels; ++ch)
        convertChannel (source, destination, ch);
}
