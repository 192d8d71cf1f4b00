#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <time.h>
#include <vector>

#include "processor/PluginProcessor.h"

#include "BenchHome.h"

// Instances run as a host runs them: one audio thread at real-time priority
// calls every instance in turn for each callback, and each callback has the
// time its samples last. Reported: the callbacks over that budget, the
// longest, and the share of the budget the mean callback takes. A wall clock
// of its own times the callbacks, not the benchmark's iterations.
//
// Each callback's thread CPU time is taken beside its wall time: a long
// callback whose CPU time is short was the thread waiting to run (the
// machine's other work), not the plug-in working; one that took page faults
// waited for the system to map memory first written there.

namespace
{
    struct Setting
    {
        const juce::String& id;
        float value;
    };

    struct CallbackTimes
    {
        std::vector<double> micros, cpuMicros;
        std::vector<long> faults;
        bool realTime = false;
    };

    long threadPageFaults() noexcept
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return usage.ru_minflt + usage.ru_majflt;
    }

    double threadCpuMicros() noexcept
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1.0e6 + (double) t.tv_nsec * 1.0e-3;
    }

    // Writes the stack below the caller, so the calls after it find it mapped.
    __attribute__ ((noinline)) void walkStack()
    {
        volatile char stack[256 * 1024];

        for (size_t i = 0; i < sizeof (stack); i += 512)
            stack[i] = 0;
    }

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

        // Written whole here: a results array first written during the
        // callbacks would take a page fault every 512 of them, the bench's own.
        CallbackTimes result;
        result.micros.assign ((size_t) callbacks, 0.0);
        result.cpuMicros.assign ((size_t) callbacks, 0.0);
        result.faults.assign ((size_t) callbacks, 0);

        std::thread audio ([&] {
            sched_param priority {};
            priority.sched_priority = 70;
            result.realTime = pthread_setschedparam (pthread_self(), SCHED_FIFO, &priority) == 0;

            // A host's audio thread has run before its plug-ins' first
            // callback: its stack and its own buffers are in memory already.
            walkStack();

            std::vector<juce::AudioBuffer<float>> buffers;
            for (auto& p : processors)
            {
                buffers.emplace_back (juce::jmax (p->getTotalNumInputChannels(), p->getTotalNumOutputChannels()), block);
                buffers.back().clear();
            }

            juce::MidiBuffer midi;
            juce::Random random (3);
            std::vector<float> noise ((size_t) (block * 64));
            for (auto& x : noise)
                x = (float) (0.25 * (random.nextDouble() * 2.0 - 1.0));

            // Paced as a sound card paces a host: each callback starts at its
            // period's start, or at once when the last one ran late. A thread
            // that never waits would also meet the kernel's real-time throttle.
            const auto period = std::chrono::nanoseconds ((long long) (1.0e9 * block / rate));
            auto due = std::chrono::steady_clock::now();

            for (int c = 0; c < callbacks; ++c)
            {
                due += period;

                if (due < std::chrono::steady_clock::now())
                    due = std::chrono::steady_clock::now();
                else
                    std::this_thread::sleep_until (due - period);

                const auto faultsBefore = threadPageFaults();
                const auto cpuStart = threadCpuMicros();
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
                result.micros[(size_t) c] = std::chrono::duration<double, std::micro> (end - start).count();
                result.cpuMicros[(size_t) c] = threadCpuMicros() - cpuStart;
                result.faults[(size_t) c] = threadPageFaults() - faultsBefore;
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

        // The same counts by the thread's own CPU time.
        const auto& cpu = times.cpuMicros;
        state.counters["cpu_over_budget"] = (double) std::count_if (cpu.begin(), cpu.end(), [budget] (double t) { return t > budget; });
        state.counters["cpu_over_1ms"] = (double) std::count_if (cpu.begin(), cpu.end(), [] (double t) { return t > 1000.0; });
        state.counters["cpu_max_us"] = *std::max_element (cpu.begin(), cpu.end());

        // Page faults: callbacks that took any, and the long ones among them.
        int faulting = 0, longFaulting = 0;

        for (size_t i = 0; i < times.faults.size(); ++i)
        {
            faulting += times.faults[i] > 0 ? 1 : 0;
            longFaulting += times.faults[i] > 0 && times.micros[i] > 1000.0 ? 1 : 0;
        }

        long faults = 0;
        for (auto f : times.faults)
            faults += f;

        state.counters["page_faults"] = (double) faults;
        state.counters["with_faults"] = faulting;
        state.counters["over_1ms_with_faults"] = longFaulting;
    }
}

// 16 instances at 32 samples: the callbacks of ten seconds of audio.
BENCHMARK_CAPTURE (hostCallbacks, sixteen_os_soul_look_ahead_32, 16, 32, { { pOSBtn, 1.0f }, { pSoulBtn, 1.0f }, { pLookAheadBtn, 1.0f } })
    ->Arg (15000)
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);

// One instance at defaults over a minute of callbacks of 512: the rare long ones.
BENCHMARK_CAPTURE (hostCallbacks, one_defaults_512, 1, 512, {})->Arg (5625)->Iterations (1)->Unit (benchmark::kMillisecond);
