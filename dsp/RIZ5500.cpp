/*
 * A per-channel two-state resonant filter whose coefficients come from cutoff, resonance and
 * sample rate, with a gain that drifts by small random draws. Setters recompute the coefficients
 * at once, and prepare sizes and zeroes one band and one low state per channel. processInSeries
 * runs two bands one after the other on the same block. Where SSE2 or NEON64 is available, a
 * stereo block takes both channels in one register through processPairInSeries. Each path ends by
 * snapping both bands' states toward zero.
 */
#include "dsp/RIZ5500.h"

#include "dsp/VEXCore.h"

#include <algorithm>
#include <cmath>

#include <xsimd/xsimd.hpp>

template <typename SampleType>
RIZ5500<SampleType>::RIZ5500 (juce::String bandName, DriftClock clock) : name (std::move (bandName))
{
    // Coefficients are ready before any timer tick or block; the default rate is used until
    // prepare supplies one.
    updateCoefficients();

    if (clock == DriftClock::ownTimer)
        startTimer (timerId, static_cast<int> (driftIntervalMs));
}

template <typename SampleType>
RIZ5500<SampleType>::~RIZ5500()
{
    stopTimer (timerId);
}

template <typename SampleType>
void RIZ5500<SampleType>::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    // assign both resizes to the channel count and clears every state, so a re-prepare starts from
    // silence.
    bandState.assign (spec.numChannels, 0.0);
    lowState.assign (spec.numChannels, 0.0);
    updateCoefficients();
}

template <typename SampleType>
void RIZ5500<SampleType>::setCutoffFrequency (double hz)
{
    cutoffHz = hz;
    updateCoefficients();
}

template <typename SampleType>
void RIZ5500<SampleType>::setResonance (double newResonance)
{
    resonance = newResonance;
    updateCoefficients();
}

template <typename SampleType>
void RIZ5500<SampleType>::updateCoefficients() noexcept
{
    // The bilinear prewarped cutoff: at cutoffHz = sampleRate / 4, tan (pi / 4) gives 1.
    warpedCutoff = std::tan (juce::MathConstants<double>::pi * cutoffHz / sampleRate);
    damping = 1.0 / resonance;
    // With warpedCutoff 1 and resonance 0.5, damping is 2 and normaliser is 1 / (1 + 2 + 1) =
    // 0.25.
    normaliser = 1.0 / (1.0 + damping * warpedCutoff + warpedCutoff * warpedCutoff);
}

template <typename SampleType>
void RIZ5500<SampleType>::snapToZero() noexcept
{
    // The filters' own rule. A choice, not a branch: a state that hovers
    // about the bound, or a block just written, would otherwise cost a
    // mispredicted jump a state.
    constexpr auto bound = vexcore::Filter::snapBound, largest = vexcore::Filter::snapLargest;

    for (auto* states : { &bandState, &lowState })
        for (auto& v : *states)
        {
            const auto magnitude = std::abs (v);
            // A state is kept only if its magnitude lies in (bound, largest]. NaN fails both
            // comparisons and becomes 0.
            v = magnitude > bound && magnitude <= largest ? v : 0.0;
        }
}

template <typename SampleType>
void RIZ5500<SampleType>::timerCallback (int id)
{
    if (id != timerId)
        return;

    // nextInt (10000) gives 0 to 9999, so the draw lies in [0, 0.009999]; for example, 5000 gives
    // 0.005.
    driftBy (static_cast<double> (getDriftRandom().nextInt (10000)) / 10000.0 / 100.0);
}

template <typename SampleType>
void RIZ5500<SampleType>::driftBy (double draw) noexcept
{
    // With draw 0.005, driftAmount 1 and baseGain 2, driftGain becomes 2.01. The relaxed store
    // orders nothing else.
    driftGain.store ((draw * driftAmount.load() + 1.0) * baseGain.load(), std::memory_order_relaxed);
}

template <typename SampleType>
juce::Random& RIZ5500<SampleType>::getDriftRandom()
{
    // Each thread has its own generator, so bands ticking on different threads never share one.
    thread_local juce::Random generator;
    return generator;
}

template <typename SampleType>
void RIZ5500<SampleType>::processInSeries (RIZ5500& first, RIZ5500& second, SampleType* const* channels,
                                           int numChannels, int numSamples) noexcept
{
#if XSIMD_WITH_SSE2 || XSIMD_WITH_NEON64
    // With the register path built, a stereo block never reaches the scalar loop below.
    if (numChannels == 2)
    {
        processPairInSeries (first, second, channels, numSamples);
        return;
    }
#endif

    if (numChannels != 2)
    {
        for (auto* band : { &first, &second })
        {
            for (int c = 0; c < numChannels; ++c)
                band->processBlock (c, channels[c], numSamples);

            band->snapToZero();
        }

        return;
    }

    // Lanes are taken as local copies, so their states are written back only by keep afterwards.
    Lane a[2] = { first.laneFor (0), first.laneFor (1) };
    Lane b[2] = { second.laneFor (0), second.laneFor (1) };
    auto* left = channels[0];
    auto* right = channels[1];

    for (int i = 0; i < numSamples; ++i)
    {
        // Each sample passes through the first band and then the second before the next sample is
        // read.
        left[i] = b[0].step (a[0].step (left[i]));
        right[i] = b[1].step (a[1].step (right[i]));
    }

    for (int c = 0; c < 2; ++c)
    {
        first.keep (c, a[c]);
        second.keep (c, b[c]);
    }

    first.snapToZero();
    second.snapToZero();
}

#if XSIMD_WITH_SSE2 || XSIMD_WITH_NEON64
namespace
{
    using Pair = xsimd::make_sized_batch_t<double, 2>;

    // Lane::step on both channels in one register: the same operations in the
    // same order, so the same samples.
    struct PairLane
    {
        Pair g, gR, norm, G, Q, dry;
        int outputType;
        Pair s1, s2;

        Pair step (Pair x) noexcept
        {
            const auto hp = norm * (x - gR * s1 - s2);
            const auto bp = g * hp + s1;
            s1 = g * hp + bp;
            const auto lp = g * bp + s2;
            s2 = g * bp + lp;

            switch (outputType)
            {
                case 0:
                    return lp * G;
                case 1:
                    return hp * G;
                case 2:
                    return dry * x + lp * G / Q;
                case 3:
                    return dry * x + hp * G / Q;
                case 4:
                    return bp * G;
                default:
                    return dry * x + bp * G / Q;
            }
        }
    };
}

template <typename SampleType>
void RIZ5500<SampleType>::processPairInSeries (RIZ5500& first, RIZ5500& second, SampleType* const* channels,
                                               int numSamples) noexcept
{
    const auto pairOf = [] (const RIZ5500& band) {
        const auto left = band.laneFor (0), right = band.laneFor (1);
        alignas (16) double s1[2] = { left.s1, right.s1 }, s2[2] = { left.s2, right.s2 };
        // The bell divides a cut by three times the resonance.
        const auto q = left.outputType >= 5 || left.outputType < 0 ? (left.G < 0.0 ? 3.0 * left.Q : left.Q) : left.Q;
        // gR folds R + g into one factor, matching hp = norm (x - (R + g) s1 - s2). Each scalar is
        // broadcast to both channels.
        return PairLane { Pair (left.g), Pair (left.R + left.g), Pair (left.norm), Pair (left.G), Pair (q), Pair (left.dry),
                          left.outputType, Pair::load_aligned (s1), Pair::load_aligned (s2) };
    };

    auto a = pairOf (first), b = pairOf (second);
    constexpr int chunk = 64;
    alignas (16) double both[2 * chunk];

    // Chunks of 64 samples keep the interleaved buffer at 128 doubles.
    for (int start = 0; start < numSamples; start += chunk)
    {
        const auto length = std::min (chunk, numSamples - start);
        auto* left = channels[0] + start;
        auto* right = channels[1] + start;

        // Each pair put together in a register: read whole from two narrow
        // stores just made, it would wait for them to land.
        for (int k = 0; k < length; ++k)
            b.step (a.step (Pair { left[k], right[k] })).store_aligned (both + 2 * k);

        for (int k = 0; k < length; ++k)
        {
            // Interleaved results are split back into the two channel buffers in place.
            left[k] = both[2 * k];
            right[k] = both[2 * k + 1];
        }
    }

    // snapToZero's rule on the registers before they are stored, instead of
    // a pass over the stored states.
    const auto snapped = [] (Pair state) {
        const auto magnitude = xsimd::abs (state);
        // NaN fails both comparisons here too, so a lane's state becomes 0 exactly as in
        // snapToZero.
        const auto kept = (magnitude > Pair (vexcore::Filter::snapBound)) & (magnitude <= Pair (vexcore::Filter::snapLargest));
        return xsimd::select (kept, state, Pair (0.0));
    };

    const auto keepPair = [&snapped] (RIZ5500& band, const PairLane& lane) {
        alignas (16) double s1[2], s2[2];
        snapped (lane.s1).store_aligned (s1);
        snapped (lane.s2).store_aligned (s2);

        for (int c = 0; c < 2; ++c)
        {
            band.bandState[(size_t) c] = s1[c];
            band.lowState[(size_t) c] = s2[c];
        }
    };

    keepPair (first, a);
    keepPair (second, b);
}
#endif

// Only the double form is instantiated.
template class RIZ5500<double>;
