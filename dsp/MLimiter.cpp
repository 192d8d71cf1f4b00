/*
 * Implements the two-stage limiter. prepare readies both compressors for the spec, then update
 * applies the fixed first-stage settings and the current threshold and release to the second
 * stage.
 */
#include "dsp/MLimiter.h"

template <typename SampleType>
MLimiter<SampleType>::MLimiter() = default;

template <typename SampleType>
void MLimiter<SampleType>::prepare (const juce::dsp::ProcessSpec& spec)
{
    firstStage.prepare (spec);
    secondStage.prepare (spec);
    // The settings go in only once both stages are prepared.
    update();
}

template <typename SampleType>
void MLimiter<SampleType>::update()
{
    firstStage.setThreshold (-1.0);
    firstStage.setRatio (4.0);
    firstStage.setAttack (2.0);
    firstStage.setRelease (200.0);

    // 0.001 ms is not below the follower's cut-off, so this stage reacts
    // within the sample rather than exactly at once.
    secondStage.setThreshold (thresholdDb);
    secondStage.setRatio (1000.0);
    secondStage.setAttack (0.001);
    secondStage.setRelease (releaseMs);
}

template <typename SampleType>
void MLimiter<SampleType>::process (const juce::dsp::ProcessContextReplacing<SampleType>& context) noexcept
{
    firstStage.process (context);
    secondStage.process (context);
}

template <typename SampleType>
float MLimiter<SampleType>::getGainReductionDb() const noexcept
{
    return (float) firstStage.gainReductionDb.getCurrentValue()
           + (float) secondStage.gainReductionDb.getCurrentValue();
}

// Only the double version is compiled here, so any other sample type fails to link.
template class MLimiter<double>;
