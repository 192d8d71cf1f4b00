#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <vector>

#include "processor/PluginProcessor.h"

#include "BenchHome.h"

// Instances run as a host runs them: one audio thread at real-time priority
// calls every instance in turn for each callback, and each callback has the
// time its samples last. Reported: the callbacks over that budget, the
// longest, and the share of the budget the mean callback takes. A wall clock
// of its own times the callbacks, not the benchmark's iterations.

namespace
{
    struct Setting
    {
        const juce::String& id;
        float value;
    };

    struct CallbackTimes
    {
        std::vector<double> micros;
        bool realTime = false;
    };

    CallbackTimes runCallbacks (int instances, int block, double rate, int callbacks, std::initializer_list<Setting> settings)
    {
        std::vector<std::unique_ptr<PluginProcessor>> processors;

        for (int i = 0; i < instances; ++i)
        {
            auto p = std::make_unique<PluginProcessor>();

            for (const auto& s : settings)
                if (auto* parameter = p->apvts.getParameter (s.id))
                    parameter->setValueNotifyingHost (parameter->convertTo0to1 (s.value));

            p->setRateAndBufferSizeDetails (rate, block);
            p->prepareToPlay (rate, block);
            processors.push_back (std::move (p));
        }

        CallbackTimes result;
        result.micros.reserve ((size_t) callbacks);

        std::thread audio ([&] {
            sched_param priority {};
            priority.sched_priority = 70;
            result.realTime = pthread_setschedparam (pthread_self(), SCHED_FIFO, &priority) == 0;

            std::vector<juce::AudioBuffer<float>> buffers;
            for (auto& p : processors)
                buffers.emplace_back (juce::jmax (p->getTotalNumInputChannels(), p->getTotalNumOutputChannels()), block);

            juce::MidiBuffer midi;
            juce::Random random (3);
            std::vector<float> noise ((size_t) (block * 64));
            for (auto& x : noise)
                x = (float) (0.25 * (random.nextDouble() * 2.0 - 1.0));

            for (int c = 0; c < callbacks; ++c)
            {
                const auto start = std::chrono::steady_clock::now();

                for (size_t i = 0; i < processors.size(); ++i)
                {
                    auto& buffer = buffers[i];
                    const auto* source = noise.data() + (size_t) ((c + (int) i) % 64) * (size_t) block;

                    for (int ch = 0; ch < 2; ++ch)
                        buffer.copyFrom (ch, 0, source, block);

                    processors[i]->processBlock (buffer, midi);
                }

                const auto end = std::chrono::steady_clock::now();
                result.micros.push_back (std::chrono::duration<double, std::micro> (end - start).count());
            }
        });

        audio.join();
        return result;
    }

    void hostCallbacks (benchmark::State& state, int instances, int block, std::initializer_list<Setting> settings)
    {
        benchhome::useOwnHome ("tarnwell-bench-instances");
        juce::ScopedJuceInitialiser_GUI juce;

        constexpr double rate = 48000.0;
        const auto budget = 1.0e6 * block / rate;
        const auto callbacks = (int) state.range (0);
        CallbackTimes times;

        for (auto _ : state)
            times = runCallbacks (instances, block, rate, callbacks, settings);

        auto sorted = times.micros;
        std::sort (sorted.begin(), sorted.end());
        double sum = 0.0;
        for (auto t : sorted)
            sum += t;

        const auto over = std::count_if (sorted.begin(), sorted.end(), [budget] (double t) { return t > budget; });
        const auto overMs = std::count_if (sorted.begin(), sorted.end(), [] (double t) { return t > 1000.0; });
        state.counters["callbacks"] = (double) sorted.size();
        state.counters["over_budget"] = (double) over;
        state.counters["over_1ms"] = (double) overMs;
        state.counters["max_us"] = sorted.back();
        state.counters["p999_us"] = sorted[(size_t) (0.999 * (double) (sorted.size() - 1))];
        state.counters["median_us"] = sorted[sorted.size() / 2];
        state.counters["mean_share"] = sum / (double) sorted.size() / budget;
        state.counters["real_time"] = times.realTime ? 1.0 : 0.0;
    }
}

// 16 instances at 32 samples: the callbacks of ten seconds of audio.
BENCHMARK_CAPTURE (hostCallbacks, sixteen_os_soul_look_ahead_32, 16, 32, { { pOSBtn, 1.0f }, { pSoulBtn, 1.0f }, { pLookAheadBtn, 1.0f } })
    ->Arg (15000)
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);

// One instance at defaults over a minute of callbacks of 512: the rare long ones.
BENCHMARK_CAPTURE (hostCallbacks, one_defaults_512, 1, 512, {})->Arg (5625)->Iterations (1)->Unit (benchmark::kMillisecond);
