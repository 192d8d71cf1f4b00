#include "dsp/MCompressor_v2.h"
#include "dsp/MBallisticsFilter.h"

#include <cmath>

MBallisticsFilter_v2::MBallisticsFilter_v2()
    : attackCoefficient (MBallisticsFilter<double>::coefficientFor (coefficientScale, attackTimeMs)),
      releaseCoefficient (MBallisticsFilter<double>::coefficientFor (coefficientScale, releaseTimeMs))
{
}

void MBallisticsFilter_v2::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    coefficientScale = -2.0 * juce::MathConstants<double>::pi * (double) tauFactor / sampleRate;
    attackCoefficient = MBallisticsFilter<double>::coefficientFor (coefficientScale, attackTimeMs);
    releaseCoefficient = MBallisticsFilter<double>::coefficientFor (coefficientScale, releaseTimeMs);
}

void MBallisticsFilter_v2::setAttackTime (double attackMs)
{
    attackTimeMs = attackMs;
    attackCoefficient = MBallisticsFilter<double>::coefficientFor (coefficientScale, attackTimeMs);
}

void MBallisticsFilter_v2::setReleaseTime (double releaseMs)
{
    releaseTimeMs = releaseMs;
    releaseCoefficient = MBallisticsFilter<double>::coefficientFor (coefficientScale, releaseTimeMs);
}

double MBallisticsFilter_v2::processSample (double x) noexcept
{
    const auto v = x * x;
    const auto e = (double) envelope;
    const auto c = v > e ? attackCoefficient : releaseCoefficient;
    const auto next = v + c * (e - v);

    // The level comes from the double result, before the state is narrowed.
    envelope = std::isfinite (next) ? (float) next : 0.0f;
    return std::sqrt (next);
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
SampleType MCompressor_v2<SampleType>::processSample (SampleType detector, SampleType sample) noexcept
{
    const auto level = follower.processSample ((double) detector);
    const auto levelDb = level > 0.0 ? std::max (20.0 * std::log10 (level), -100.0) : -100.0;

    // The gain computer works in single precision on purpose.
    const auto slope = (float) (1.0 / ratio - 1.0);
    const auto halfKnee = (float) (kneeDb * 0.5);
    const auto over = (float) (levelDb - thresholdDb);

    float g = 0.0f;

    if (over > halfKnee)
        g = slope * over;
    else if (over > -halfKnee)
    {
        const auto rise = halfKnee + over;
        g = (float) ((double) (rise * rise * (slope * 0.5f)) / kneeDb);
    }

    gainDb = g;

    if (g <= -100.0f)
        return SampleType (0);

    return sample * (SampleType) std::pow (10.0f, g / 20.0f);
}

template class MCompressor_v2<double>;
