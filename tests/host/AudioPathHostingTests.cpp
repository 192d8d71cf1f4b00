#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "ProductBundle.h"

#include <cmath>

// The whole audio path as a host drives it through the built bundles: ten
// seconds of programme, the latency the host is told, and the Bypass switch
// giving back the input late by exactly that latency. The LV2 bundle declares
// its stereo ports only, so it runs in stereo alone.

namespace
{
    constexpr int blockSize = 512;

    struct Case
    {
        const char* format;
        const char* bundle;
        double sampleRate;
        bool mono;
    };

    std::ostream& operator<< (std::ostream& os, const Case& c)
    {
        return os << c.format << (c.mono ? " mono " : " stereo ") << c.sampleRate;
    }

    std::unique_ptr<juce::AudioPluginInstance> load (const Case& c, hosttest::ProductBundle& product)
    {
        product = hosttest::findProduct (c.format, hosttest::bundleUnderTest (c.format, c.bundle));

        if (product.descriptions.size() != 1)
            return nullptr;

        juce::String error;
        return product.format->createInstanceFromDescription (*product.descriptions[0], c.sampleRate, blockSize, error);
    }

    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const char* name)
    {
        for (auto* p : instance.getParameters())
            if (p->getName (100) == name)
                return p;

        return nullptr;
    }

    // Streams input (per main channel) through the instance; side-chain
    // channels carry a copy of channel 0.
    std::vector<std::vector<float>> stream (juce::AudioPluginInstance& instance, const std::vector<std::vector<float>>& input)
    {
        const auto mainChannels = instance.getMainBusNumOutputChannels();
        const auto numSamples = (int) input.front().size();
        std::vector<std::vector<float>> output ((size_t) mainChannels, std::vector<float> ((size_t) numSamples));

        juce::AudioBuffer<float> buffer (juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start < numSamples; start += blockSize)
        {
            buffer.clear();

            for (int c = 0; c < buffer.getNumChannels(); ++c)
            {
                const auto& source = input[(size_t) (c < mainChannels ? c : 0)];
                for (int i = 0; i < blockSize && start + i < numSamples; ++i)
                    buffer.setSample (c, i, source[(size_t) (start + i)]);
            }

            instance.processBlock (buffer, midi);

            for (int c = 0; c < mainChannels; ++c)
                for (int i = 0; i < blockSize && start + i < numSamples; ++i)
                    output[(size_t) c][(size_t) (start + i)] = buffer.getSample (c, i);
        }

        return output;
    }

    std::vector<std::vector<float>> programme (int numChannels, int numSamples, double sampleRate)
    {
        juce::Random random (46);
        std::vector<std::vector<float>> signal ((size_t) numChannels, std::vector<float> ((size_t) numSamples));

        for (size_t c = 0; c < signal.size(); ++c)
            for (int i = 0; i < numSamples; ++i)
                signal[c][(size_t) i] = (float) (0.6 * std::sin (juce::MathConstants<double>::twoPi * (110.0 + 330.0 * (double) c) * i / sampleRate)
                                                 + 0.2 * (random.nextDouble() - 0.5));

        return signal;
    }

    class AudioPathHosting : public ::testing::TestWithParam<Case>
    {};
}

TEST_P (AudioPathHosting, TenSecondsStayFiniteAndBypassLagsByTheReportedLatency)
{
    const auto& c = GetParam();
    hosttest::ProductBundle product;
    auto instance = load (c, product);
    ASSERT_NE (instance, nullptr);

    if (c.mono)
    {
        auto layout = instance->getBusesLayout();
        layout.getChannelSet (true, 0) = juce::AudioChannelSet::mono();
        layout.getChannelSet (false, 0) = juce::AudioChannelSet::mono();

        ASSERT_TRUE (instance->setBusesLayout (layout));
    }

    const auto channels = c.mono ? 1 : 2;
    ASSERT_EQ (instance->getMainBusNumOutputChannels(), channels);

    // Oversampling on (the saturation and the limiter each through the
    // framework's 2x stage) and the 2 ms look-ahead.
    for (auto [name, value] : { std::pair { "OS SW", 1.0f }, { "OS Type", 0.0f }, { "Lmt ModeSW.", 0.5f }, { "LookAhead SW", 1.0f } })
    {
        auto* parameter = findParameter (*instance, name);
        ASSERT_NE (parameter, nullptr) << name;
        parameter->setValueNotifyingHost (value);
    }

    instance->prepareToPlay (c.sampleRate, blockSize);

    const auto tenSeconds = (int) (10.0 * c.sampleRate);
    const auto out = stream (*instance, programme (channels, tenSeconds, c.sampleRate));

    for (const auto& channel : out)
        for (size_t i = 0; i < channel.size(); ++i)
            ASSERT_TRUE (std::isfinite (channel[i])) << "sample " << i;

    const juce::dsp::Oversampling<double> twoTimes (2, 1, juce::dsp::Oversampling<double>::filterHalfBandFIREquiripple, true, false);
    const auto expectedLatency = 2 * (int) twoTimes.getLatencyInSamples() + (int) (c.sampleRate * 0.002f);

    // Automation reaches the plug-in on the audio thread, so the new latency
    // waits for the plug-in's message thread, which a busy machine runs late;
    // a format's port then carries it out with the next block. Keep blocks
    // coming, as a host does, until the figure arrives.
    const std::vector<std::vector<float>> silentBlock ((size_t) channels, std::vector<float> (blockSize));

    // The limit only ends a test that hangs.
    const auto giveUp = juce::Time::getMillisecondCounter() + 60000;

    while (instance->getLatencySamples() != expectedLatency && juce::Time::getMillisecondCounter() < giveUp)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        stream (*instance, silentBlock);
    }

    EXPECT_EQ (instance->getLatencySamples(), expectedLatency);

    findParameter (*instance, "Bypass")->setValueNotifyingHost (1.0f);
    stream (*instance, std::vector<std::vector<float>> ((size_t) channels, std::vector<float> (4 * blockSize)));

    const auto input = programme (channels, 8 * blockSize, c.sampleRate);
    const auto bypassed = stream (*instance, input);
    const auto latency = (size_t) instance->getLatencySamples();

    for (size_t ch = 0; ch < bypassed.size(); ++ch)
        for (size_t i = 0; i < bypassed[ch].size(); ++i)
            ASSERT_EQ (bypassed[ch][i], i < latency ? 0.0f : input[ch][i - latency]) << "channel " << ch << ", sample " << i;

    instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (FormatsRatesLayouts, AudioPathHosting,
                          ::testing::Values (Case { "VST3", TARNWELL_VST3_BUNDLE, 44100.0, false },
                                             Case { "VST3", TARNWELL_VST3_BUNDLE, 96000.0, false },
                                             Case { "VST3", TARNWELL_VST3_BUNDLE, 44100.0, true },
                                             Case { "VST3", TARNWELL_VST3_BUNDLE, 96000.0, true },
                                             Case { "LV2", TARNWELL_LV2_BUNDLE, 44100.0, false },
                                             Case { "LV2", TARNWELL_LV2_BUNDLE, 96000.0, false }),
                          [] (const auto& info) {
                              return std::string (info.param.format) + (info.param.mono ? "Mono" : "Stereo")
                                     + std::to_string ((int) info.param.sampleRate);
                          });
