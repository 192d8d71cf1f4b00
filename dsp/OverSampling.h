#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

/** Windowed-sinc FIR down-sampler: each output sample consumes factor input
    samples and is one direct convolution over the filter length. */
template <typename SampleType>
class Decimator
{
public:
    void initialize (double newSampleRate, double cutoffHz, unsigned newFactor, unsigned order);

    /** The bool has no effect; it is kept for callers that pass one. */
    void decimate (SampleType* input, SampleType* output, unsigned long numOutputSamples, bool) noexcept;

    /** Clears the history, keeping the filter. */
    void reset() noexcept;

    double sampleRate = 0.0;
    double oversampledRate = 0.0;
    unsigned factor = 1;
    std::vector<SampleType> coefficients;
    std::size_t length = 0;
    std::vector<SampleType> history;
    std::size_t writeIndex = 0;
};

/** The own 2x path's state: single-precision sample-and-hold up-sampling and a
    decimator per channel. It trades accuracy for a short, fixed latency. */
class OverSampling
{
public:
    struct HoldState
    {
        float held = 0.0f;
        double phase = 1.0;
        int index = 0;
    };

    OverSampling();
    ~OverSampling();

    void prepare (const juce::dsp::ProcessSpec& newSpec);

    /** Fills upBuffer with (int) (factor * numSamples) held samples for each of the
        first numChannels channels, from the input rounded to single precision. */
    void upsample (const juce::dsp::AudioBlock<const double>& input, int numChannels) noexcept;

    /** Back to silence: hold states and decimator histories, without allocating. */
    void reset() noexcept;

    float factor = 2.0f;
    float inverseFactor = 0.5f;
    float cutoffRatio = 0.43f;
    int order = 80;
    std::vector<HoldState> holdStates;
    juce::AudioBuffer<float> upBuffer;
    Decimator<double> decimators[2];
    juce::dsp::ProcessSpec spec { 44100.0, 512, 1 };
};
