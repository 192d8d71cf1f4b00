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

    driftBy (static_cast<double> (getDriftRandom().nextInt (10000)) / 10000.0 / 100.0);
}

template <typename SampleType>
void RIZ5500<SampleType>::driftBy (double draw) noexcept
{
    driftGain.store ((draw * driftAmount.load() + 1.0) * baseGain.load(), std::memory_order_relaxed);
}

template <typename SampleType>
juce::Random& RIZ5500<SampleType>::getDriftRandom()
{
    thread_local juce::Random generator;
    return generator;
}

template class RIZ5500<double>;
