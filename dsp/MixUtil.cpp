#include "dsp/MixUtil.h"

#include "dsp/WrittenWhole.h"

#include <algorithm>
#include <cmath>

DSPMixer::DSPMixer()
{
    wetBuffer.clear();
    mixer.setMixingRule (juce::dsp::DryWetMixingRule::sin6dB);
    mixer.setWetLatency (0.0);
}

DSPMixer::~DSPMixer() = default;

void DSPMixer::prepare (const juce::dsp::ProcessSpec& spec)
{
    wetBuffer.setSize (2, static_cast<int> (spec.maximumBlockSize));
    writeWhole (wetBuffer);
    wetBuffer.clear();
    takeWetMixProportion();
    mixer.reset();
    mixer.prepare (spec);
    preparedChannels = static_cast<int> (spec.numChannels);
    writeMixersDryStore();

    // The framework's mixer ramps its volumes over 50 ms; preparation leaves
    // them on their targets.
    rampLength = static_cast<int> (std::floor (0.05 * spec.sampleRate));
    rampLeft = 0;
}

void DSPMixer::writeMixersDryStore() noexcept
{
    // The framework's mixer sizes its ring of dry samples (the largest block
    // rounded up to a power of two) without writing it. Silence pushed and
    // taken out until its write position has gone round once writes all of
    // it; resetting then leaves the mixer as its preparation did (volumes at
    // their targets, an empty ring).
    const auto numChannels = (size_t) std::min (preparedChannels, wetBuffer.getNumChannels());
    const auto chunk = (size_t) wetBuffer.getNumSamples();

    if (numChannels == 0 || chunk == 0)
        return;

    const auto ring = (size_t) juce::nextPowerOfTwo ((int) chunk);
    auto silence = juce::dsp::AudioBlock<double> (wetBuffer).getSubsetChannelBlock (0, numChannels);

    for (size_t written = 0; written < ring; written += chunk)
    {
        mixer.pushDrySamples (silence);
        mixer.mixWetSamples (silence);
    }

    mixer.reset();
}

void DSPMixer::setWetMixProportion (double proportion) noexcept
{
    wetMixProportion = proportion;
}

void DSPMixer::takeWetMixProportion() noexcept
{
    // Handed on only when it changed, which also spares the mixer's volume
    // computation on every block.
    const double proportion = wetMixProportion;

    if (proportion != appliedWetMixProportion)
    {
        mixer.setWetMixProportion (proportion);
        appliedWetMixProportion = proportion;
        rampLeft = rampLength;

        // The mixer's rule (sin6dB) gives volumes of exactly 1 (wet) and 0
        // (dry) for a wholly wet share only: any share below it leaves the
        // dry volume above 0.
        wholeWet = juce::jlimit (0.0, 1.0, proportion) == 1.0;
    }
}

void DSPMixer::mix (const juce::AudioBuffer<double>& dry, juce::AudioBuffer<double>& main) noexcept
{
    takeWetMixProportion();

    const auto numChannels = (size_t) std::min ({ main.getNumChannels(), dry.getNumChannels(),
                                                  wetBuffer.getNumChannels(), preparedChannels });
    const auto numSamples = (size_t) std::min (main.getNumSamples(), dry.getNumSamples());
    const auto chunk = (size_t) wetBuffer.getNumSamples();

    if (numChannels == 0 || chunk == 0)
        return;

    // With its volumes settled at 1 and 0 the mixer would give each sample
    // wet · 1 + dry · 0; those are taken here without its copies and ring
    // (with no wet latency its ring hands back within the block what it took).
    if (wholeWet && rampLeft <= 0)
    {
        for (size_t c = 0; c < numChannels; ++c)
        {
            auto* out = main.getWritePointer ((int) c);
            const auto* in = dry.getReadPointer ((int) c);

            for (size_t i = 0; i < numSamples; ++i)
                out[i] = out[i] + in[i] * 0.0;
        }

        return;
    }

    // Counted down to 0 only: a share held below wholly wet for hours would
    // otherwise run the count past the smallest int.
    rampLeft = juce::jmax (0, rampLeft - (int) std::min (numSamples, (size_t) rampLength));

    const auto wet = juce::dsp::AudioBlock<double> (wetBuffer).getSubsetChannelBlock (0, numChannels);
    const auto dryBlock = juce::dsp::AudioBlock<const double> (dry).getSubsetChannelBlock (0, numChannels);
    const auto mainBlock = juce::dsp::AudioBlock<double> (main).getSubsetChannelBlock (0, numChannels);

    // One pass for any block within the prepared size; a longer one goes
    // through the wet buffer in pieces rather than overrunning it.
    for (size_t start = 0; start < numSamples; start += chunk)
    {
        const auto n = std::min (chunk, numSamples - start);
        auto piece = wet.getSubBlock (0, n);

        piece.copyFrom (mainBlock.getSubBlock (start, n));
        mixer.pushDrySamples (dryBlock.getSubBlock (start, n));
        mixer.mixWetSamples (piece);
        mainBlock.getSubBlock (start, n).copyFrom (piece);
    }
}
