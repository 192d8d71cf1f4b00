#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "processor/PluginProcessor.h"

namespace audiotest
{
    /** Per-channel sample streams. */
    using Signal = std::vector<std::vector<double>>;

    /** A processor on a test bench: a chosen bus layout, frozen drift clock and
        seeded drifts, so that two rigs built alike produce the same samples. */
    class AudioPathRig
    {
    public:
        explicit AudioPathRig (juce::AudioChannelSet main = juce::AudioChannelSet::stereo(),
                               juce::AudioChannelSet sideChain = juce::AudioChannelSet::stereo());
        ~AudioPathRig();

        PluginProcessor& processor() noexcept { return *instance; }

        /** Sets a parameter through the tree, in its own units. */
        void set (const juce::String& parameterID, float value);

        void prepare (double sampleRate, int maximumBlockSize);

        int bufferChannels() const;
        int mainChannels() const;

        /** Streams main (and side-chain) input through processBlock in blocks of
            blockSize; returns the main output channels. */
        Signal run (const Signal& mainInput, int blockSize, bool floatHost = false,
                    const Signal& sideChainInput = {});

        /** The same through processBlockBypassed. */
        Signal runBypassed (const Signal& mainInput, int blockSize);

        /** Streams silence for the given number of samples. */
        void settle (int numSamples, int blockSize = 512);

    private:
        std::unique_ptr<PluginProcessor> instance;
    };

    Signal silence (int numChannels, int numSamples);
    Signal impulse (int numChannels, int numSamples, int position, double height = 1.0);
    Signal sine (int numChannels, int numSamples, double frequency, double sampleRate, double amplitude);
    Signal noise (int numChannels, int numSamples, double amplitude, std::int64_t seed);

    /** Index of the first sample with magnitude above threshold in any channel, or -1. */
    int firstNonZero (const Signal& signal, double threshold = 0.0);

    double rms (const std::vector<double>& channel, int from = 0);
}
