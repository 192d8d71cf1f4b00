#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstring>

/** Writes zeros over every sample a buffer holds, keeping its clear flag.

    The system maps fresh memory only when it is first written: a buffer sized
    in preparation and first written on the audio thread makes that thread
    stop for the kernel, a page at a time, in its first callbacks (and as a
    ring's write position reaches each new page). Writing it whole where it is
    sized moves that work into the preparation.
*/
template <typename Sample>
void writeWhole (juce::AudioBuffer<Sample>& buffer) noexcept
{
    const bool wasClear = buffer.hasBeenCleared();

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        std::memset (buffer.getWritePointer (channel), 0, sizeof (Sample) * (size_t) buffer.getNumSamples());

    if (wasClear)
        buffer.clear();
}
