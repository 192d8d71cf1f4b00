#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <memory>
#include <stdlib.h>

#include "processor/PluginProcessor.h"

#include "BlockBench.h"

namespace
{
    // The processor maintains its preset folder when it is built: point it at a
    // scratch home so a benchmark run leaves the user's folders alone.
    void useScratchHome()
    {
        static const bool done = []
        {
            char pattern[] = "/tmp/tarnwell-bench-XXXXXX";
            if (const char* dir = mkdtemp (pattern))
            {
                const juce::String home (dir);
                setenv ("HOME", dir, 1);
                setenv ("XDG_DATA_HOME", (home + "/share").toRawUTF8(), 1);
                setenv ("XDG_CONFIG_HOME", (home + "/config").toRawUTF8(), 1);
            }
            return true;
        }();
        juce::ignoreUnused (done);
    }

    struct Setting
    {
        const juce::String& id;
        float value;
    };

    void processBlockAt48k (benchmark::State& state, std::initializer_list<Setting> settings)
    {
        useScratchHome();
        juce::ScopedJuceInitialiser_GUI juce;

        constexpr double rate = 48000.0;
        constexpr int block = 512;

        auto processor = std::make_unique<PluginProcessor>();

        for (const auto& s : settings)
            if (auto* parameter = processor->apvts.getParameter (s.id))
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (s.value));

        processor->setRateAndBufferSizeDetails (rate, block);
        processor->prepareToPlay (rate, block);

        const auto channels = juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (channels, block);
        juce::MidiBuffer midi;

        // A second of programme-like input (a tone plus a little noise), fed
        // block after block; copying it in costs far less than the chain.
        constexpr int inputBlocks = 94;
        juce::AudioBuffer<float> input (2, block * inputBlocks);
        juce::Random random (1);

        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            const auto sample = (float) (0.5 * std::sin (0.0571 * i) + 0.05 * (random.nextDouble() - 0.5));
            input.setSample (0, i, sample);
            input.setSample (1, i, sample * 0.8f);
        }

        int next = 0;

        for (auto _ : state)
        {
            buffer.clear();
            buffer.copyFrom (0, 0, input, 0, next * block, block);
            buffer.copyFrom (1, 0, input, 1, next * block, block);
            next = (next + 1) % inputBlocks;

            processor->processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        blockbench::reportPerFrame (state, block);
    }
}

BENCHMARK_CAPTURE (processBlockAt48k, defaults, {})->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlockAt48k, os_on_type_0, { { pOSBtn, 1.0f }, { pOSTypeSldr, 0.0f } })->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlockAt48k, os_on_type_1, { { pOSBtn, 1.0f }, { pOSTypeSldr, 1.0f } })->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlockAt48k, soul_os_on_type_0, { { pSoulBtn, 1.0f }, { pOSBtn, 1.0f }, { pOSTypeSldr, 0.0f } })->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlockAt48k, look_ahead, { { pLookAheadBtn, 1.0f } })->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlockAt48k, hammer_2, { { pHammerSldr, 2.0f } })->Unit (benchmark::kMicrosecond);
