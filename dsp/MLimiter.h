#pragma once

#include "dsp/MCompressor.h"

/** Two compressors in series: a fixed gentle 4:1 stage at -1 dB, then a 1000:1
    stage with near-instant attack whose threshold and release are the
    limiter's settings. Owners write thresholdDb and releaseMs, then call update,
    from any thread; they run firstStage and then secondStage over the same
    block. */
template <typename SampleType>
class MLimiter
{
public:
    MLimiter();

    void prepare (const juce::dsp::ProcessSpec& spec);
    void update();

    /** Runs both stages in place over the block. */
    void process (const juce::dsp::ProcessContextReplacing<SampleType>& context) noexcept;

    /** The two stages' readouts, each narrowed to single precision, summed. */
    float getGainReductionDb() const noexcept;

    MCompressor<SampleType> firstStage { "noID" };
    MCompressor<SampleType> secondStage { "noID" };
    std::atomic<double> thresholdDb { 0.0 };
    std::atomic<double> releaseMs { 10.0 };
};
