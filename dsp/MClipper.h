#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>

/** Output clipper: clips at a ceiling, rounds the top of the positive half-wave
    off with a quadratic knee, and keeps a readout of how far the largest
    positive over went past the ceiling.

    The readout rises at once, holds for 5 ms of audio after the last rise and
    then falls linearly as the owner advances it. The hold is counted in
    samples on the audio thread, so processing never touches a timer. The
    ceiling and the knee may be written from any thread; a block takes both once,
    at its start.
*/
class MClipper
{
public:
    MClipper();

    void prepare (double sampleRate);

    /** Clips up to two channels of the block in place and updates the readout.
        The hold counts samples at the rate the clipper was prepared for: a block
        run oversampled passes the number of host samples it stands for. */
    void process (juce::dsp::AudioBlock<double>& block, int hostSamples = -1) noexcept;

    bool holdElapsed = false;
    std::atomic<double> ceilingDb { 0.0 };
    double clipAmountDb[2] = { 0.0, 0.0 };
    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> gainReductionDb;
    std::atomic<double> kneeDb { 10.0 };

private:
    void updateReadout (float amountDb, int numSamples) noexcept;

    int holdSamples = 220;
    int samplesSinceRise = 0;
};
