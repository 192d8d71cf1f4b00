#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** True when the processor's main input (input bus 0) carries two or more
    channels; a processor without input buses counts as mono. */
inline bool mainInputIsStereo (const juce::AudioProcessor& processor)
{
    const auto* bus = processor.getBus (true, 0);
    return bus != nullptr && bus->getNumberOfChannels() >= 2;
}
