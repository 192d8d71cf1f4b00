#include "dsp/RIZ5500.h"

#include <cmath>

template <typename SampleType>
RIZ5500<SampleType>::RIZ5500 (juce::String bandName) : name (std::move (bandName))
{
    updateCoefficients();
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
    warpedCutoff = std::tan (juce::MathConstants<double>::pi * cutoffHz / sampleRate);
    damping = 1.0 / resonance;
    normaliser = 1.0 / (1.0 + damping * warpedCutoff + warpedCutoff * warpedCutoff);
}

template <typename SampleType>
SampleType RIZ5500<SampleType>::processSample (int channel, SampleType x) noexcept
{
    const auto g = warpedCutoff;
    const auto R = damping;
    auto& s1 = bandState[(size_t) channel];
    auto& s2 = lowState[(size_t) channel];

    const auto hp = normaliser * (x - (R + g) * s1 - s2);
    const auto bp = g * hp + s1;
    s1 = g * hp + bp;
    const auto lp = g * bp + s2;
    s2 = g * bp + lp;

    const auto G = driftGain.load (std::memory_order_relaxed);
    const auto Q = resonance;

    switch (type)
    {
        case 0:
            return static_cast<SampleType> (lp * G);
        case 1:
            return static_cast<SampleType> (hp * G);
        case 2:
            return static_cast<SampleType> (dryGain * x + lp * G / Q);
        case 3:
            return static_cast<SampleType> (dryGain * x + hp * G / Q);
        case 4:
            return static_cast<SampleType> (bp * G);
        default:
            break;
    }

    // The bell: a cut adds a third of the band that a boost of the same size adds.
    return static_cast<SampleType> (dryGain * x + bp * G / (G < 0.0 ? 3.0 * Q : Q));
}

template <typename SampleType>
void RIZ5500<SampleType>::snapToZero() noexcept
{
    constexpr auto bound = static_cast<double> (1.0e-8f);

    for (auto* states : { &bandState, &lowState })
        for (auto& v : *states)
            if ((v >= -bound && v <= bound) || ! std::isfinite (v))
                v = 0.0;
}

template <typename SampleType>
void RIZ5500<SampleType>::timerCallback (int id)
{
    if (id != timerId)
        return;

    const auto r = getDriftRandom().nextInt (10000);
    driftGain.store ((static_cast<double> (r) / 10000.0 / 100.0 * driftAmount.load() + 1.0) * baseGain.load(),
                     std::memory_order_relaxed);
}

template <typename SampleType>
juce::Random& RIZ5500<SampleType>::getDriftRandom()
{
    thread_local juce::Random generator;
    return generator;
}

template class RIZ5500<double>;
