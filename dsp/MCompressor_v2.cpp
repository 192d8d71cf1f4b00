/*
 * Tracks each detector's mean square with a one-pole follower and turns that level into a gain
 * change in dB. The follower uses its attack coefficient while the squared input is above its
 * state, and its release coefficient otherwise. Setters may store new times on any thread; they
 * recompute the stored coefficients and raise a flag. Before its next step, the processing side
 * rebuilds its own active pair from the stored times. followSideBySide steps up to four followers
 * over shared runs of 64 samples, two per SSE2 register where available, with the same arithmetic
 * as follow. MCompressor_v2 owns one follower: processSample applies the gain to a sample, while
 * detectSideBySide only leaves gainDb as it stands after the block's last sample.
 */
#include "dsp/MCompressor_v2.h"
#include "dsp/MBallisticsFilter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The default coefficientScale of -0.142 is near what prepare derives at 44100 Hz (-2π·1000/44100
// ≈ -0.1425). Both it and the times are declared before the coefficients, so they are already set
// here.
MBallisticsFilter_v2::MBallisticsFilter_v2()
    : attackCoefficient (MBallisticsFilter<double>::coefficientFor (coefficientScale, attackTimeMs)),
      releaseCoefficient (MBallisticsFilter<double>::coefficientFor (coefficientScale, releaseTimeMs))
{
}

void MBallisticsFilter_v2::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // At 48000 Hz with tauFactor 1000 the scale is -2π·1000/48000 ≈ -0.131, so doubling the rate
    // halves its size.
    const auto scale = -2.0 * juce::MathConstants<double>::pi * (double) tauFactor / newSampleRate;
    coefficientScale = scale;
    attackCoefficient = MBallisticsFilter<double>::coefficientFor (scale, attackTimeMs);
    releaseCoefficient = MBallisticsFilter<double>::coefficientFor (scale, releaseTimeMs);
    settingsChanged = true;
}

void MBallisticsFilter_v2::setAttackTime (double attackMs)
{
    attackTimeMs = attackMs;
    attackCoefficient = MBallisticsFilter<double>::coefficientFor (coefficientScale, attackMs);
    settingsChanged = true;
}

void MBallisticsFilter_v2::setReleaseTime (double releaseMs)
{
    releaseTimeMs = releaseMs;
    releaseCoefficient = MBallisticsFilter<double>::coefficientFor (coefficientScale, releaseMs);
    settingsChanged = true;
}

void MBallisticsFilter_v2::takeNewSettings() noexcept
{
    // The flag is cleared before the times are read. A setter that stores and raises it meanwhile
    // therefore gets another pass on a later step instead of being lost.
    if (! settingsChanged.exchange (false, std::memory_order_acquire))
        return;

    const double scale = coefficientScale;
    // The active pair is rebuilt from the stored times rather than copied from the stored
    // coefficients, so it matches the times read here.
    activeAttack = MBallisticsFilter<double>::coefficientFor (scale, attackTimeMs);
    activeRelease = MBallisticsFilter<double>::coefficientFor (scale, releaseTimeMs);
    attackCoefficient = activeAttack;
    releaseCoefficient = activeRelease;
}

double MBallisticsFilter_v2::processSample (double x) noexcept
{
    return std::sqrt (follow (x));
}

double MBallisticsFilter_v2::follow (double x) noexcept
{
    if (settingsChanged.load (std::memory_order_relaxed))
        takeNewSettings();

    const auto v = x * x;
    const auto e = (double) envelope;
    // A squared input above the state takes the attack coefficient; an equal or lower one takes
    // the release coefficient.
    const auto c = v > e ? activeAttack : activeRelease;
    // One-pole step toward v: with e = 0.25, v = 1 and c = 0.9, next = 1 + 0.9 · (0.25 - 1) =
    // 0.325.
    const auto next = v + c * (e - v);

    // The level comes from the double result, before the state is narrowed.
    envelope = std::isfinite (next) ? (float) next : 0.0f;
    return next;
}

#if defined(__SSE2__)
namespace
{
    // Two followers' steps in one register: each lane takes the scalar step's
    // operations in its order (the double level, then its single-precision
    // state, or 0 where the level is not finite), so each gives the same
    // levels. Four followers' chains in two registers take about half the
    // instructions of four scalar chains, so more of what follows a block's
    // followers runs while they wait on their own steps.
    struct FollowerPair
    {
        // Lane 0 of each register holds the follower read through first and lane 1 the one read
        // through second; last holds each lane's level before narrowing.
        __m128d state, attack, release, last;
        const double* first;
        const double* second;

        void step (int i) noexcept
        {
            const auto x = _mm_set_pd (second[i], first[i]);
            const auto v = _mm_mul_pd (x, x);
            const auto attacking = _mm_cmpgt_pd (v, state);
            const auto c = _mm_or_pd (_mm_and_pd (attacking, attack), _mm_andnot_pd (attacking, release));
            const auto next = _mm_add_pd (v, _mm_mul_pd (c, _mm_sub_pd (state, v)));
            // Clearing the sign bit gives |next|. Comparing it with the largest double is false
            // for infinities and NaN, so finite is all-zero exactly where the scalar step would
            // store 0.
            const auto magnitude = _mm_andnot_pd (_mm_set1_pd (-0.0), next);
            const auto finite = _mm_cmple_pd (magnitude, _mm_set1_pd (std::numeric_limits<double>::max()));
            // Rounding to single precision and back matches the scalar step's float state, and the
            // mask zeroes the non-finite lanes.
            state = _mm_and_pd (_mm_cvtps_pd (_mm_cvtpd_ps (next)), finite);
            last = next;
        }
    };

    template <int numPairs>
    void followPairs (FollowerPair (&pairs)[2], int start, int end) noexcept
    {
        // Every pair steps once per sample, so the pairs' dependency chains are independent and
        // can overlap.
        for (int i = start; i < end; ++i)
            for (int p = 0; p < numPairs; ++p)
                pairs[p].step (i);
    }
}
#endif

void MBallisticsFilter_v2::followSideBySide (MBallisticsFilter_v2* const* followers, const double* const* inputs,
                                             int count, int numSamples, double* lastMeanSquares) noexcept
{
    constexpr int maxCount = 4;
    constexpr int run = 64;
    jassert (count <= maxCount);
    count = std::min (count, maxCount);

    if (count <= 0 || numSamples <= 0)
        return;

#if defined(__SSE2__)
    // An odd follower out is paired with itself; its second lane is not kept.
    const auto numPairs = (count + 1) / 2;
    FollowerPair pairs[2] {};
    alignas (16) double lasts[2 * 2] {};
    alignas (16) double states[2 * 2] {};

    // Settings and state are loaded once per run of 64 samples, so a setting handed over mid-block
    // takes effect at the start of the next run.
    for (int start = 0; start < numSamples; start += run)
    {
        const auto end = std::min (numSamples, start + run);

        for (int k = 0; k < count; ++k)
            if (followers[k]->settingsChanged.load (std::memory_order_relaxed))
                followers[k]->takeNewSettings();

        for (int p = 0; p < numPairs; ++p)
        {
            auto& a = *followers[2 * p];
            // With an odd count the last follower fills both lanes of its pair: a count of 3 gives
            // pairs (0,1) and (2,2).
            auto& b = *followers[std::min (2 * p + 1, count - 1)];
            pairs[p].state = _mm_set_pd ((double) b.envelope, (double) a.envelope);
            pairs[p].attack = _mm_set_pd (b.activeAttack, a.activeAttack);
            pairs[p].release = _mm_set_pd (b.activeRelease, a.activeRelease);
            pairs[p].first = inputs[2 * p];
            pairs[p].second = inputs[std::min (2 * p + 1, count - 1)];
        }

        if (numPairs == 2)
            followPairs<2> (pairs, start, end);
        else
            followPairs<1> (pairs, start, end);

        for (int p = 0; p < numPairs; ++p)
        {
            _mm_store_pd (states + 2 * p, pairs[p].state);
            _mm_store_pd (lasts + 2 * p, pairs[p].last);
        }

        // Index k of states is follower k's lane; for a count of 3, index 3 holds the duplicate
        // and is not read.
        for (int k = 0; k < count; ++k)
            followers[k]->envelope = (float) states[k];
    }

    if (lastMeanSquares != nullptr)
        std::copy (lasts, lasts + count, lastMeanSquares);
#else
    float envelopes[maxCount] {};
    double attacks[maxCount] {}, releases[maxCount] {}, lasts[maxCount] {};

    for (int start = 0; start < numSamples; start += run)
    {
        const auto length = std::min (run, numSamples - start);

        for (int k = 0; k < count; ++k)
        {
            auto& f = *followers[k];

            if (f.settingsChanged.load (std::memory_order_relaxed))
                f.takeNewSettings();

            envelopes[k] = f.envelope;
            attacks[k] = f.activeAttack;
            releases[k] = f.activeRelease;
        }

        for (int i = start; i < start + length; ++i)
        {
            for (int k = 0; k < count; ++k)
            {
                const auto x = inputs[k][i];
                const auto v = x * x;
                const auto e = (double) envelopes[k];
                const auto c = v > e ? attacks[k] : releases[k];
                const auto next = v + c * (e - v);
                lasts[k] = next;
                // Same narrowing as follow: a non-finite level leaves a state of 0.
                envelopes[k] = std::isfinite (next) ? (float) next : 0.0f;
            }
        }

        for (int k = 0; k < count; ++k)
            followers[k]->envelope = envelopes[k];
    }

    if (lastMeanSquares != nullptr)
        std::copy (lasts, lasts + count, lastMeanSquares);
#endif
}

//==============================================================================
template <typename SampleType>
MCompressor_v2<SampleType>::MCompressor_v2() = default;

template <typename SampleType>
void MCompressor_v2<SampleType>::prepare (const juce::dsp::ProcessSpec& spec)
{
    follower.prepare (spec.sampleRate);
    update();
    follower.envelope = 0.0f;
}

template <typename SampleType>
void MCompressor_v2<SampleType>::update()
{
    applySettings();
    // Raised after the times reach the follower, so takeSettings applies the latest stored times
    // once more on the processing side.
    settingsChanged = true;
}

template <typename SampleType>
void MCompressor_v2<SampleType>::applySettings() noexcept
{
    follower.setAttackTime (attackMs);
    follower.setReleaseTime (releaseMs);
}

template <typename SampleType>
void MCompressor_v2<SampleType>::setThreshold (double newThresholdDb)
{
    thresholdDb = newThresholdDb;
    update();
}

template <typename SampleType>
void MCompressor_v2<SampleType>::setRatio (double newRatio)
{
    ratio = newRatio;
    update();
}

template <typename SampleType>
void MCompressor_v2<SampleType>::setAttack (double newAttackMs)
{
    attackMs = newAttackMs;
    update();
}

template <typename SampleType>
void MCompressor_v2<SampleType>::setRelease (double newReleaseMs)
{
    releaseMs = newReleaseMs;
    update();
}

template <typename SampleType>
void MCompressor_v2<SampleType>::setKnee (double newKneeDb)
{
    kneeDb = newKneeDb;
    update();
}

template <typename SampleType>
void MCompressor_v2<SampleType>::takeSettings() noexcept
{
    // The relaxed load keeps the unchanged case free of a read-modify-write; only a flag that has
    // been seen is cleared and acted on.
    if (settingsChanged.load (std::memory_order_relaxed) && settingsChanged.exchange (false, std::memory_order_acquire))
        applySettings();
}

template <typename SampleType>
SampleType MCompressor_v2<SampleType>::processSample (SampleType detector, SampleType sample) noexcept
{
    takeSettings();
    const auto g = computeGainDb (follower.follow ((double) detector));

    // At or below -100 dB the output is exactly zero rather than a tiny pow result.
    if (g <= -100.0f)
        return SampleType (0);

    // Converts dB to a linear gain: g = -6 gives 10^(-0.3) ≈ 0.501.
    return sample * (SampleType) std::pow (10.0f, g / 20.0f);
}

template <typename SampleType>
void MCompressor_v2<SampleType>::detectSideBySide (MCompressor_v2* const* compressors, const SampleType* const* detectors,
                                                   int count, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    count = std::min (count, maxSideBySide);
    MBallisticsFilter_v2* followers[maxSideBySide] {};

    for (int k = 0; k < count; ++k)
    {
        compressors[k]->takeSettings();
        followers[k] = &compressors[k]->follower;
    }

    // Only the gain after the last sample is read, so only that sample's level
    // reaches the gain computer.
    double meanSquares[maxSideBySide] {};
    MBallisticsFilter_v2::followSideBySide (followers, detectors, count, numSamples, meanSquares);

    for (int k = 0; k < count; ++k)
        compressors[k]->computeGainDb (meanSquares[k]);
}

template <typename SampleType>
float MCompressor_v2<SampleType>::computeGainDb (double meanSquare) noexcept
{
    // Each atomic setting is read once, so one call works on a single value of each even if a
    // setter runs meanwhile.
    const double threshold = thresholdDb;
    const double knee = kneeDb;
    const double currentRatio = ratio;
    const auto halfKnee = (float) (knee * 0.5);

    // A level surely below the knee gives exactly 0 dB, logarithm or not. The
    // squares are compared, so that no root is waited for: a mean square below
    // the bound's rounded square has a root at most a rounding above the
    // bound, still a decibel below the knee.
    const auto bound = quiet.levelFor (threshold, halfKnee);

    if (meanSquare < bound * bound)
    {
        gainDb = 0.0f;
        return 0.0f;
    }

    // The gain computer works in single precision on purpose.
    const auto slope = (float) (1.0 / currentRatio - 1.0);

    // A ratio of 1 moves nothing: with a knee of 0 or more every branch below
    // gives +0 for any level, so its logarithm is not taken.
    if (slope == 0.0f && halfKnee >= 0.0f)
    {
        gainDb = 0.0f;
        return 0.0f;
    }

    const auto level = std::sqrt (meanSquare);
    // Levels are floored at -100 dB, and a level of 0 is taken as -100 dB without taking the
    // logarithm of 0.
    const auto levelDb = level > 0.0 ? std::max (20.0 * std::log10 (level), -100.0) : -100.0;
    const auto over = (float) (levelDb - threshold);

    float g = 0.0f;

    // Above the knee the gain is linear. A threshold of -20 dB, a level of -8 dB and a ratio of 4
    // give over = 12 and g = -0.75 · 12 = -9 dB.
    if (over > halfKnee)
        g = slope * over;
    else if (over > -halfKnee)
    {
        // Inside the knee the gain is quadratic in halfKnee + over. With a knee of 6 and a slope
        // of -0.75 this gives -0.5625 dB at over 0 and -2.25 dB at over 3, where it meets the
        // linear branch. Below the knee g stays 0, and a knee of 0 never reaches the division.
        const auto rise = halfKnee + over;
        g = (float) ((double) (rise * rise * (slope * 0.5f)) / knee);
    }

    gainDb = g;
    return g;
}

template class MCompressor_v2<double>;
