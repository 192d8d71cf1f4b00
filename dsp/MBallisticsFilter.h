#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cmath>
#include <vector>

/** Peak envelope follower with separate attack and release times.

    Every time constant is scaled by tauFactor: a larger factor shortens them all.

    The setters may run on any thread while another processes. They keep the
    public coefficients current for their own thread; processing derives its
    pair afresh from the stored scale and times whenever they change, so it
    never follows with one setting's attack and another's release.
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

    /** processSample on channels 0 and 1 side by side over a run: levels[c][i]
        receives what it would return for inputs[c][i]. Stops before a sample
        at which stop is raised, for its owner to hand over new settings, and
        returns how many samples it took. */
    int followPair (const SampleType* const* inputs, SampleType* const* levels, int numSamples,
                    const std::atomic<bool>& stop) noexcept;

    /** Processing thread only: whether this follower would give the same
        levels as the other from the same input, now and while both keep their
        settings. Takes up any new settings of either first. */
    bool followsLike (MBallisticsFilter& other) noexcept;

    /** Takes over the other follower's envelopes, keeping its own settings. */
    void takeStateFrom (const MBallisticsFilter& other) noexcept;

    /** The coefficient of a time constant in ms; times under 0.001 ms follow at once. */
    static double coefficientFor (double scale, double timeMs) noexcept;

    std::atomic<float> tauFactor { 100.0f };
    std::vector<SampleType> envelope;
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<double> coefficientScale { -0.142 };
    std::atomic<double> attackTimeMs { 1.0 };
    std::atomic<double> releaseTimeMs { 100.0 };
    std::atomic<double> attackCoefficient;
    std::atomic<double> releaseCoefficient;

private:
    void updateScale() noexcept;
    void takeNewSettings() noexcept;

    // Raised by every setter after it has stored its values, so a setter that
    // raced with another and stored an older coefficient is always followed by
    // a fresh derivation on the processing side.
    std::atomic<bool> settingsChanged { true };
    double activeAttack = 0.0, activeRelease = 0.0;
};

// Defined here so that owners running it per sample can inline it.
template <typename SampleType>
inline SampleType MBallisticsFilter<SampleType>::processSample (int channel, SampleType x) noexcept
{
    if (settingsChanged.load (std::memory_order_relaxed))
        takeNewSettings();

    auto& state = envelope[(size_t) channel];
    const auto v = std::abs (x);
    const auto c = (SampleType) (v > state ? activeAttack : activeRelease);
    const auto next = v + c * (state - v);

    state = std::isfinite (next) ? next : SampleType (0);
    return next;
}
