#pragma once

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>

// What the block benchmarks share: every figure is time per stereo frame at
// 48 kHz with blocks of 512, reported as the per_frame counter.
namespace blockbench
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    inline const juce::dsp::ProcessSpec setup { rate, (juce::uint32) blockSize, 2 };

    /** A stereo block of a sine under a slow swell, peaking near the amplitude. */
    inline juce::AudioBuffer<double> programme (double amplitude, double step, double swellStep)
    {
        juce::AudioBuffer<double> buffer (2, blockSize);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, amplitude * std::sin (step * i + ch) * std::sin (swellStep * i));

        return buffer;
    }

    /** Seconds per frame, shown with an SI prefix ("n" is nanoseconds). */
    inline void reportPerFrame (benchmark::State& state, int framesPerIteration = blockSize)
    {
        state.counters["per_frame"] = benchmark::Counter ((double) framesPerIteration,
                                                          benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }

    /** Runs a block process over a fresh copy of the source each iteration; the
        copy (well under a nanosecond per frame) is timed with it. */
    template <typename Process>
    void runBlocks (benchmark::State& state, const juce::AudioBuffer<double>& source, Process&& process)
    {
        juce::AudioBuffer<double> buffer (2, blockSize);

        for (auto _ : state)
        {
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, source, ch, 0, blockSize);

            process (buffer);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        reportPerFrame (state);
    }
}
