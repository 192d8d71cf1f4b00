#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

/** 2x oversampling through two linear-phase half-band FIR filters, designed
    with the framework's equiripple method and the settings the framework gives
    a single 2x stage at its highest quality.

    Every output sample is the same sum, term for term and in the same order,
    as that of the framework's 2x stage, so the samples are the same to the
    bit. The history sits in a linear buffer instead of being shifted through
    the whole filter length every sample, and the sums of a run of outputs are
    taken side by side, each in its own order.
*/
class MHalfBandOversampler
{
public:
    MHalfBandOversampler();

    /** Sizes every buffer for the channels and the longest block; allocates. */
    void prepare (int numChannels, int maximumBlockSize);

    /** Back to silence, without allocating. */
    void reset() noexcept;

    /** Up-samples the input's channels (at most the prepared count and
        length) and returns them at twice the length. */
    juce::dsp::AudioBlock<double> processSamplesUp (const juce::dsp::AudioBlock<const double>& input) noexcept;

    /** Down-samples what the block returned by processSamplesUp now holds into
        the output's channels. */
    void processSamplesDown (juce::dsp::AudioBlock<double>& output) noexcept;

    /** In samples at the base rate, as the framework counts it. */
    double getLatencyInSamples() const noexcept { return latency; }

private:
    struct HalfBand
    {
        void design (double transitionWidth, double stopbandDb);

        // The non-zero taps of the first half at even positions, then the centre tap.
        std::vector<double> evenTaps;
        double centreTap = 0.0;
        int order = 0;

        /** Length of the window over the even-position samples. */
        int window() const noexcept { return (int) evenTaps.size() * 2; }
    };

    static void convolve (const HalfBand& filter, const double* history, double* sums, int numOutputs) noexcept;

    HalfBand up, down;
    double latency = 0.0;
    int channels = 0, maxSamples = 0;
    juce::AudioBuffer<double> upBuffer;

    // Per channel: the window's history followed by the block's samples.
    std::vector<std::vector<double>> upHistory, downEvenHistory, downOddHistory;
};
