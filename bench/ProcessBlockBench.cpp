/*
 * Times processBlock of one PluginProcessor at 48 kHz, under several parameter settings and host
 * block sizes. processBlocksOf does the work: it points HOME at a scratch folder, then builds and
 * prepares the processor with the given settings. It makes a stretch of pink noise and feeds it
 * block after block through the timed loop, then hands the result to blockbench::reportPerFrame.
 */
#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <cmath>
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
        // A function-local static, so the folder is made and the variables set once per process
        // however many benchmarks run; if mkdtemp fails, the environment is left as it was.
        static const bool done = [] {
            char pattern[] = "/tmp/tarnwell-bench-XXXXXX";
            if (const char* dir = mkdtemp (pattern))
            {
                const juce::String home (dir);
                // The final 1 overwrites any value already set.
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
        // Held by reference, so the id it names must outlive the Setting.
        const juce::String& id;
        float value;
    };

    void processBlocksOf (benchmark::State& state, std::initializer_list<Setting> settings, int block)
    {
        // Called before the processor is built, so the processor sees the scratch home.
        useScratchHome();
        juce::ScopedJuceInitialiser_GUI juce;

        constexpr double rate = 48000.0;

        auto processor = std::make_unique<PluginProcessor>();

        for (const auto& s : settings)
            if (auto* parameter = processor->apvts.getParameter (s.id))
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (s.value));

        // Rate and block are set before prepareToPlay, so the processor prepares for exactly the
        // block size the loop feeds.
        processor->setRateAndBufferSizeDetails (rate, block);
        processor->prepareToPlay (rate, block);

        const auto channels = juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (channels, block);
        juce::MidiBuffer midi;

        // A second of pink noise at -12 dB RMS on each channel, fed block after
        // block; copying it in costs far less than the chain.
        const int inputBlocks = 48000 / block;
        // Whole blocks only: at 512 this is 93 blocks, or 47,616 samples; at 16 it is 3,000
        // blocks, exactly one second.
        juce::AudioBuffer<float> input (2, block * inputBlocks);
        juce::Random random (1);

        for (int ch = 0; ch < 2; ++ch)
        {
            auto* samples = input.getWritePointer (ch);
            double b0 = 0.0, b1 = 0.0, b2 = 0.0;
            double sumOfSquares = 0.0;

            // Three first-order stages whose sum is within 0.3 dB of -3 dB per octave.
            for (int i = 0; i < input.getNumSamples(); ++i)
            {
                const auto white = random.nextDouble() * 2.0 - 1.0;
                b0 = 0.99765 * b0 + white * 0.0990460;
                b1 = 0.96300 * b1 + white * 0.2965164;
                b2 = 0.57000 * b2 + white * 1.0526913;
                const auto pink = b0 + b1 + b2 + white * 0.1848;
                samples[i] = (float) pink;
                sumOfSquares += pink * pink;
            }

            const auto rms = std::sqrt (sumOfSquares / input.getNumSamples());
            // The gain is the -12 dB target over the measured RMS, so each channel's RMS comes out
            // at about 0.251 whatever level the filter produced.
            input.applyGain (ch, 0, input.getNumSamples(), (float) (juce::Decibels::decibelsToGain (-12.0) / rms));
        }

        int next = 0;

        for (auto _ : state)
        {
            // Cleared first, so any channel beyond the two copied starts silent in every block.
            buffer.clear();
            buffer.copyFrom (0, 0, input, 0, next * block, block);
            buffer.copyFrom (1, 0, input, 1, next * block, block);
            // Wraps to the first block after the last, so the input repeats without reading past
            // its end.
            next = (next + 1) % inputBlocks;

            processor->processBlock (buffer, midi);
            // Keeps the processed output observable, so the call is not optimised away.
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        blockbench::reportPerFrame (state, block);
    }

    void processBlockAt48k (benchmark::State& state, std::initializer_list<Setting> settings)
    {
        processBlocksOf (state, settings, 512);
    }

    // The same at the host block size given as the argument: the cost per
    // frame of small blocks shows what each call costs beyond its samples.
    void processBlockSizes (benchmark::State& state, std::initializer_list<Setting> settings)
    {
        processBlocksOf (state, settings, (int) state.range (0));
    }
}

BENCHMARK_CAPTURE (processBlockAt48k, defaults, {})->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlockAt48k, os_on_type_0, { { pOSBtn, 1.0f }, { pOSTypeSldr, 0.0f } })->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlockAt48k, os_on_type_1, { { pOSBtn, 1.0f }, { pOSTypeSldr, 1.0f } })->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlockAt48k, soul_os_on_type_0, { { pSoulBtn, 1.0f }, { pOSBtn, 1.0f }, { pOSTypeSldr, 0.0f } })->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlockAt48k, look_ahead, { { pLookAheadBtn, 1.0f } })->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlockAt48k, hammer_2, { { pHammerSldr, 2.0f } })->Unit (benchmark::kMicrosecond);

BENCHMARK_CAPTURE (processBlockSizes, defaults, {})->Arg (16)->Arg (32)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlockSizes, soul_os_look_ahead, { { pSoulBtn, 1.0f }, { pOSBtn, 1.0f }, { pOSTypeSldr, 0.0f }, { pLookAheadBtn, 1.0f } })->Arg (16)->Arg (32)->Arg (512)->Unit (benchmark::kMicrosecond);
