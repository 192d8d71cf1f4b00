#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>

/** A ring buffer that delays whole blocks by a time in seconds. An owner that
    changes delayTime after a prepare prepares the line again with its own
    stored processing set-up.
*/
class MDelayLine
{
public:
    /** Sizes the ring for the delay plus the largest block and clears it. */
    void prepare (const juce::dsp::ProcessSpec& newSpec);

    /** Delays every channel in place; does nothing while bypassed. */
    void process (juce::AudioBuffer<double>& buffer) noexcept;

    /** Forgets everything the line holds, without allocating. */
    void reset() noexcept;

    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    int delaySamples = 0;
    float delayTime = 0.0f;
    std::atomic<bool> bypassed { true };

private:
    void processChunk (juce::AudioBuffer<double>& buffer, int start, int numSamples) noexcept;

    juce::AudioBuffer<double> ring;
    int bufferLength = 0;
    int writeIndex = 0;
};
