#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <vector>

/** A per-sample integer delay with one delay per channel for channels 0 and 1.
    The owner writes `delay` directly. The ring holds one second of signal, or
    just enough for the longest delay the owner names when it prepares.
*/
class MDelayLine2
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec, int longestDelay = -1);

    /** y[t] = x[t - delay] on channels 0 and 1; further channels pass unchanged. */
    void process (juce::AudioBuffer<double>& buffer) noexcept;

    /** Forgets everything the line holds, without allocating. */
    void reset() noexcept;

    std::atomic<double> delay[2] { { 0.0 }, { 0.0 } };
    int bufferLength = 501;

private:
    double sampleRate = 44100.0;
    juce::AudioBuffer<double> ring;
    std::vector<int> writePos;
};
