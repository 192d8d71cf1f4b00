#include "dsp/MCompressor_v2.h"
#include "dsp/MBallisticsFilter.h"

#include <algorithm>
#include <cmath>

MBallisticsFilter_v2::MBallisticsFilter_v2()
    : attackCoefficient (MBallisticsFilter<double>::coefficientFor (coefficientScale, attackTimeMs)),
      releaseCoefficient (MBallisticsFilter<double>::coefficientFor (coefficientScale, releaseTimeMs))
{
}

void MBallisticsFilter_v2::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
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
    if (! settingsChanged.exchange (false, std::memory_order_acquire))
        return;

    const double scale = coefficientScale;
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
    const auto c = v > e ? activeAttack : activeRelease;
    const auto next = v + c * (e - v);

    // The level comes from the double result, before the state is narrowed.
    envelope = std::isfinite (next) ? (float) next : 0.0f;
    return next;
}

void MBallisticsFilter_v2::followSideBySide (MBallisticsFilter_v2* const* followers, const double* const* inputs,
                                             int count, int numSamples, double* lastMeanSquares) noexcept
{
    constexpr int maxCount = 4;
    constexpr int run = 64;
    jassert (count <= maxCount);
    count = std::min (count, maxCount);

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
                envelopes[k] = std::isfinite (next) ? (float) next : 0.0f;
            }
        }

        for (int k = 0; k < count; ++k)
            followers[k]->envelope = envelopes[k];
    }

    if (lastMeanSquares != nullptr && numSamples > 0)
        std::copy (lasts, lasts + count, lastMeanSquares);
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
    if (settingsChanged.load (std::memory_order_relaxed) && settingsChanged.exchange (false, std::memory_order_acquire))
        applySettings();
}

template <typename SampleType>
SampleType MCompressor_v2<SampleType>::processSample (SampleType detector, SampleType sample) noexcept
{
    takeSettings();
    const auto g = computeGainDb (follower.follow ((double) detector));

    if (g <= -100.0f)
        return SampleType (0);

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
    const auto levelDb = level > 0.0 ? std::max (20.0 * std::log10 (level), -100.0) : -100.0;
    const auto over = (float) (levelDb - threshold);

    float g = 0.0f;

    if (over > halfKnee)
        g = slope * over;
    else if (over > -halfKnee)
    {
        const auto rise = halfKnee + over;
        g = (float) ((double) (rise * rise * (slope * 0.5f)) / knee);
    }

    gainDb = g;
    return g;
}

template class MCompressor_v2<double>;
