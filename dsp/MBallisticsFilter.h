#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

/** Peak envelope follower with separate attack and release times.

    Every time constant is scaled by tauFactor: a larger factor shortens them all.
*/
template <typename SampleType>
class MBallisticsFilter
{
public:
    MBallisticsFilter();

    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clamped to [10, 1000]; recomputes every coefficient at the stored rate. */
    void setTauFactor (float newTauFactor);

    void setAttackTime (double attackMs);
    void setReleaseTime (double releaseMs);

    /** One follower step on |x| for a channel below the prepared channel count.
        A state that turns non-finite is reset to 0, so one bad sample cannot
        freeze the follower. */
    SampleType processSample (int channel, SampleType x) noexcept;

    /** The coefficient of a time constant in ms; times under 0.001 ms follow at once. */
    static double coefficientFor (double scale, double timeMs) noexcept;

    float tauFactor = 100.0f;
    std::vector<SampleType> envelope;
    double sampleRate = 44100.0;
    double coefficientScale = -0.142;
    double attackTimeMs = 1.0;
    double releaseTimeMs = 100.0;
    double attackCoefficient;
    double releaseCoefficient;

private:
    void updateScale() noexcept;
};
