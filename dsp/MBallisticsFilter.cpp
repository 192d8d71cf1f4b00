#include "dsp/MBallisticsFilter.h"

#include <cmath>
#include <cstring>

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
    const auto scale = -2.0 * juce::MathConstants<double>::pi * (double) tauFactor / sampleRate;
    coefficientScale = scale;
    attackCoefficient = coefficientFor (scale, attackTimeMs);
    releaseCoefficient = coefficientFor (scale, releaseTimeMs);
    settingsChanged = true;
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
    attackCoefficient = coefficientFor (coefficientScale, attackMs);
    settingsChanged = true;
}

template <typename SampleType>
void MBallisticsFilter<SampleType>::setReleaseTime (double releaseMs)
{
    releaseTimeMs = releaseMs;
    releaseCoefficient = coefficientFor (coefficientScale, releaseMs);
    settingsChanged = true;
}

template <typename SampleType>
void MBallisticsFilter<SampleType>::takeNewSettings() noexcept
{
    if (! settingsChanged.exchange (false, std::memory_order_acquire))
        return;

    const double scale = coefficientScale;
    activeAttack = coefficientFor (scale, attackTimeMs);
    activeRelease = coefficientFor (scale, releaseTimeMs);

    // Also mends the public pair should two setters have crossed.
    attackCoefficient = activeAttack;
    releaseCoefficient = activeRelease;
}

template <typename SampleType>
bool MBallisticsFilter<SampleType>::followsLike (MBallisticsFilter& other) noexcept
{
    takeNewSettings();
    other.takeNewSettings();

    const auto sameBits = [] (const auto& a, const auto& b) { return std::memcmp (&a, &b, sizeof (a)) == 0; };

    return sameBits (activeAttack, other.activeAttack) && sameBits (activeRelease, other.activeRelease)
           && envelope.size() == other.envelope.size()
           && std::memcmp (envelope.data(), other.envelope.data(), envelope.size() * sizeof (SampleType)) == 0;
}

template <typename SampleType>
void MBallisticsFilter<SampleType>::takeStateFrom (const MBallisticsFilter& other) noexcept
{
    if (envelope.size() == other.envelope.size())
        std::copy (other.envelope.begin(), other.envelope.end(), envelope.begin());
}

template class MBallisticsFilter<double>;
