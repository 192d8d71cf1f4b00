#include "dsp/MBallisticsFilter.h"

#include <cmath>

template <typename SampleType>
MBallisticsFilter<SampleType>::MBallisticsFilter()
    : attackCoefficient (coefficientFor (coefficientScale, attackTimeMs)),
      releaseCoefficient (coefficientFor (coefficientScale, releaseTimeMs))
{
}

template <typename SampleType>
double MBallisticsFilter<SampleType>::coefficientFor (double scale, double timeMs) noexcept
{
    return timeMs < 0.001 ? 0.0 : std::exp (scale / timeMs);
}

template <typename SampleType>
void MBallisticsFilter<SampleType>::updateScale() noexcept
{
    coefficientScale = -2.0 * juce::MathConstants<double>::pi * (double) tauFactor / sampleRate;
    attackCoefficient = coefficientFor (coefficientScale, attackTimeMs);
    releaseCoefficient = coefficientFor (coefficientScale, releaseTimeMs);
}

template <typename SampleType>
void MBallisticsFilter<SampleType>::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    updateScale();
    envelope.assign ((size_t) spec.numChannels, SampleType (0));
}

template <typename SampleType>
void MBallisticsFilter<SampleType>::setTauFactor (float newTauFactor)
{
    tauFactor = std::min (std::max (newTauFactor, 10.0f), 1000.0f);
    updateScale();
}

template <typename SampleType>
void MBallisticsFilter<SampleType>::setAttackTime (double attackMs)
{
    attackTimeMs = attackMs;
    attackCoefficient = coefficientFor (coefficientScale, attackTimeMs);
}

template <typename SampleType>
void MBallisticsFilter<SampleType>::setReleaseTime (double releaseMs)
{
    releaseTimeMs = releaseMs;
    releaseCoefficient = coefficientFor (coefficientScale, releaseTimeMs);
}

template <typename SampleType>
SampleType MBallisticsFilter<SampleType>::processSample (int channel, SampleType x) noexcept
{
    auto& state = envelope[(size_t) channel];
    const auto v = std::abs (x);
    const auto c = (SampleType) (v > state ? attackCoefficient : releaseCoefficient);
    const auto next = v + c * (state - v);

    state = std::isfinite (next) ? next : SampleType (0);
    return next;
}

template class MBallisticsFilter<double>;
