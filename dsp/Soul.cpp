#include "dsp/Soul.h"

#include <algorithm>
#include <cmath>

#include "platform/VectorOps.h"

Soul::Soul (stk::Stk& sharedContext)
    : stageSaturator (std::make_unique<R_752> (sharedContext)),
      clipSaturator (std::make_unique<R_752> (sharedContext)),
      context (sharedContext)
{
}

Soul::~Soul() = default;

void Soul::prepare (const juce::dsp::ProcessSpec& spec, float)
{
    stageSaturator->prepare (spec);
    clipSaturator->prepare (spec);

    stageSaturator->setSatMode (1);
    clipSaturator->setSatMode (0);

    stageSaturator->setDCBlockerFc (dcCutoff);
    clipSaturator->setDCBlockerFc (dcCutoff);

    stageSaturator->setVolume (0.0f);
    clipSaturator->setVolume (0.0f);
}

template <typename Channels>
void Soul::processChannels (Channels&& channelPointer, int numChannels, int numSamples) noexcept
{
    // Each channel keeps its own states, so the clip curve may take every
    // channel before the sine stages take them, two side by side.
    double* shaped[2] {};

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* samples = channelPointer (ch);
        clipSaturator->renderBlock (samples, numSamples, ch);

        if (ch < 2)
            shaped[ch] = samples;
        else
            stageSaturator->renderBlock (samples, numSamples, ch);
    }

    stageSaturator->renderChannels (shaped, std::min (numChannels, 2), numSamples);

    // The power only when the trim has moved: at small blocks it costs as
    // much as the samples.
    if (! (trimDb == trimOfGain))
    {
        trimGain = trimDb > -100.0f ? std::pow (10.0f, 0.05f * trimDb) : 0.0f;
        trimOfGain = trimDb;
    }

    const auto gain = trimGain;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* samples = channelPointer (ch);
        platform::scale (samples, static_cast<double> (gain), samples, static_cast<std::size_t> (numSamples));
    }
}

void Soul::process (juce::AudioBuffer<double>& buffer) noexcept
{
    processChannels ([&buffer] (int ch) { return buffer.getWritePointer (ch); },
                     buffer.getNumChannels(), buffer.getNumSamples());
}

void Soul::process (juce::dsp::AudioBlock<double>& block) noexcept
{
    processChannels ([&block] (int ch) { return block.getChannelPointer (static_cast<size_t> (ch)); },
                     static_cast<int> (block.getNumChannels()), static_cast<int> (block.getNumSamples()));
}
