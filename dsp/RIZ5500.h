#pragma once

#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <vector>

/** One equaliser band on a trapezoidal state-variable filter, whose gain
    wanders: each tick of its drift timer replaces the gain with a slightly
    randomised copy of the base gain, like the slow drift of an analogue band.

    Output types: 0 low-pass, 1 high-pass, 2 dry + low-pass, 3 dry + high-pass,
    4 band-pass, 5 (and any other value) bell: dry + band-pass, a cut taking a
    third of the band a boost of the same size adds.
*/
template <typename SampleType>
class RIZ5500 : public juce::MultiTimer
{
public:
    /** Who draws the drift: the band's own timer, or its owner, which calls
        driftBy on a clock of its own (and then no timer wakes for the band). */
    enum class DriftClock
    {
        ownTimer,
        owner
    };

    explicit RIZ5500 (juce::String bandName, DriftClock clock = DriftClock::ownTimer);
    ~RIZ5500() override;

    /** Takes the rate, makes one silent state per channel and recomputes the filter. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    void setCutoffFrequency (double hz);
    void setResonance (double newResonance);

    /** One filter step on channel (below the prepared channel count). */
    SampleType processSample (int channel, SampleType x) noexcept;

    /** processSample over a block of one channel, in place. The drift gain is
        read once, at the start of the block. */
    void processBlock (int channel, SampleType* samples, int numSamples) noexcept;

    /** first's processBlock and then second's over each channel, in place, in
        one pass: the four filter recursions of a stereo pair run side by side.
        Both bands' states are then cleared as snapToZero clears them. */
    static void processInSeries (RIZ5500& first, RIZ5500& second, SampleType* const* channels,
                                 int numChannels, int numSamples) noexcept;

    /** Clears states that have decayed to 1e-8 or below, or are no longer finite. */
    void snapToZero() noexcept;

    /** The drift tick: with id == timerId draws a new driftGain. */
    void timerCallback (int id) override;

    /** The drift tick's arithmetic with a draw in [0, 0.01) the caller made, so
        that a caller on the audio thread can draw from a generator of its own. */
    void driftBy (double draw) noexcept;

    /** The drift generator of the calling thread, shared by every band that
        draws on that thread; tests seed it to make the drift repeatable.
    */
    static juce::Random& getDriftRandom();

    int timerId = 1;
    double warpedCutoff = 0.0;
    double normaliser = 0.0;
    double damping = 0.0;
    std::vector<double> bandState { 0.0 };
    std::vector<double> lowState { 0.0 };
    double sampleRate = 44100.0;
    int type = 5;
    double cutoffHz = 1000.0;
    double resonance = 0.5;
    std::atomic<double> baseGain { 1.0 };
    double dryGain = 1.0;
    std::atomic<double> driftAmount { 0.0 };
    double driftIntervalMs = 10000.0;
    std::atomic<double> driftGain { 1.0 };
    juce::String name;

private:
    void updateCoefficients() noexcept;

    /** processInSeries for two channels, both in one vector register. */
    static void processPairInSeries (RIZ5500& first, RIZ5500& second, SampleType* const* channels,
                                     int numSamples) noexcept;

    /** The output type's mix of the filter's outputs for one sample. */
    static SampleType shape (int outputType, double x, double lp, double bp, double hp,
                             double G, double Q, double dry) noexcept;

    /** One channel's settings and state held in locals for a block. */
    struct Lane
    {
        double g, R, norm, G, Q, dry;
        int outputType;
        double s1, s2;

        SampleType step (SampleType x) noexcept
        {
            const auto hp = norm * (x - (R + g) * s1 - s2);
            const auto bp = g * hp + s1;
            s1 = g * hp + bp;
            const auto lp = g * bp + s2;
            s2 = g * bp + lp;
            return shape (outputType, x, lp, bp, hp, G, Q, dry);
        }
    };

    Lane laneFor (int channel) const noexcept
    {
        return { warpedCutoff, damping, normaliser, driftGain.load (std::memory_order_relaxed), resonance, dryGain,
                 type, bandState[(size_t) channel], lowState[(size_t) channel] };
    }

    void keep (int channel, const Lane& lane) noexcept
    {
        bandState[(size_t) channel] = lane.s1;
        lowState[(size_t) channel] = lane.s2;
    }

    JUCE_DECLARE_NON_COPYABLE (RIZ5500)
};

// Defined here so that owners running it per sample can inline it.
template <typename SampleType>
inline SampleType RIZ5500<SampleType>::shape (int outputType, double x, double lp, double bp, double hp,
                                              double G, double Q, double dry) noexcept
{
    switch (outputType)
    {
        case 0:
            return static_cast<SampleType> (lp * G);
        case 1:
            return static_cast<SampleType> (hp * G);
        case 2:
            return static_cast<SampleType> (dry * x + lp * G / Q);
        case 3:
            return static_cast<SampleType> (dry * x + hp * G / Q);
        case 4:
            return static_cast<SampleType> (bp * G);
        default:
            break;
    }

    // The bell: a cut adds a third of the band that a boost of the same size adds.
    return static_cast<SampleType> (dry * x + bp * G / (G < 0.0 ? 3.0 * Q : Q));
}

template <typename SampleType>
inline SampleType RIZ5500<SampleType>::processSample (int channel, SampleType x) noexcept
{
    auto lane = laneFor (channel);
    const auto y = lane.step (x);
    keep (channel, lane);
    return y;
}

template <typename SampleType>
inline void RIZ5500<SampleType>::processBlock (int channel, SampleType* samples, int numSamples) noexcept
{
    auto lane = laneFor (channel);

    for (int i = 0; i < numSamples; ++i)
        samples[i] = lane.step (samples[i]);

    keep (channel, lane);
}
