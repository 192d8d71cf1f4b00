#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Moves audio between the host's single-precision buffers and the
    double-precision chain. The forms that return a buffer allocate it; the
    forms that take a destination resize it without reallocating when it was
    made large enough beforehand, so the audio thread can use them.
    An empty source gives an empty destination flagged clear.
*/
juce::AudioBuffer<double> convertFlaotBufferToDouble (const juce::AudioBuffer<float>& source);
juce::AudioBuffer<float> convertDoubleBufferToFloat (const juce::AudioBuffer<double>& source);

void convertFlaotBufferToDouble (const juce::AudioBuffer<float>& source, juce::AudioBuffer<double>& destination) noexcept;
void convertDoubleBufferToFloat (const juce::AudioBuffer<double>& source, juce::AudioBuffer<float>& destination) noexcept;

/** Widens the first numChannels channels of source into the same channels of
    destination, which must have them and at least as many samples; its other
    channels and its size stay as they are. */
void convertChannels (const juce::AudioBuffer<float>& source, juce::AudioBuffer<double>& destination,
                      int numChannels) noexcept;
