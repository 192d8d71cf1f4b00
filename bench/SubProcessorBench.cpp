/*
 * Times one SubProcessor block of 512 stereo samples at 48 kHz in three benchmark cases, which
 * differ only in the soul switch, the oversampling switch and the oversampling type. runSection
 * builds and prepares one section and sets its parameters. It then fills a fixed test signal and,
 * on each iteration, copies that signal in and processes it. blockbench then turns the timing into
 * a per-frame figure.
 */
#include <benchmark/benchmark.h>

#include <cmath>

#include "processor/SubProcessor.h"

#include "BlockBench.h"

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    using Param = SubProcessor::SubProcessorParams;

    // One section with the plug-in's default settings, then the switches under test.
    void runSection (benchmark::State& state, float soul, float osSw, float osType)
    {
        // The section is built on this context, so its sample rate is set before construction.
        stk::Stk context;
        context.setSampleRate (sampleRate);
        SubProcessor section (context, "processor1");
        section.prepareToPlay ({ sampleRate, (juce::uint32) blockSize, 2 });

        const std::pair<Param, float> settings[] = {
            { Param::RatioFeel, 1.0f },
            { Param::ScHpfFeel, 1.0f },
            { Param::Threshold, -10.0f },
            { Param::Ratio, 2.0f },
            { Param::Attack, 6.85408f },
            { Param::Release, 12.9442f },
            { Param::Knee, 0.0f },
            { Param::Dynamics, 0.0f },
            { Param::ScHpf, 0.0f },
            { Param::Psi, 0.0f },
            { Param::Link, 97.0f },
            { Param::SubSw, 0.0f },
            { Param::LookAhead, 0.0f },
            { Param::OsType, osType },
            { Param::SoulSw, soul },
            { Param::OsSw, osSw },
        };

        // Each pair goes through parameterChanged in the array's order, after prepareToPlay.
        for (const auto& [entry, value] : settings)
            section.parameterChanged (entry, value);

        // Two channels of blockSize samples each, matching the prepared layout.
        juce::AudioBuffer<double> input (2, blockSize), main (2, blockSize), sidechain (2, blockSize);

        // Two sines per channel, with the slower one phase-shifted by the channel index, so left
        // and right differ.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                input.setSample (c, i, 0.5 * std::sin (0.05 * i + c) + 0.1 * std::sin (0.31 * i));

        // The sidechain is filled once, outside the timed loop, with the same signal as the main
        // input.
        sidechain.makeCopyOf (input);
        // Denormals are flushed on this thread until the function returns, and that covers the
        // whole timed loop.
        juce::ScopedNoDenormals noDenormals;

        for (auto _ : state)
        {
            // Each pass restores the dry input, so every timed block processes the same signal
            // rather than the previous output; the copy is part of the measured time.
            main.makeCopyOf (input, true);
            section.process (main, sidechain);
            // Keeps the compiler from discarding the processed output as unused.
            benchmark::DoNotOptimize (main.getReadPointer (0));
        }

        blockbench::reportPerFrame (state, blockSize);
    }
}

static void SectionDefaults (benchmark::State& state) { runSection (state, 0.0f, 0.0f, 0.0f); }
static void SectionSoul (benchmark::State& state) { runSection (state, 1.0f, 0.0f, 0.0f); }
static void SectionSoulOversampled (benchmark::State& state) { runSection (state, 1.0f, 1.0f, (float) state.range (0)); }

BENCHMARK (SectionDefaults);
BENCHMARK (SectionSoul);
// Runs three cases, with the oversampling type set to 0, 1 and 2, each reported under the argument
// name "type".
BENCHMARK (SectionSoulOversampled)->ArgName ("type")->Arg (0)->Arg (1)->Arg (2);
