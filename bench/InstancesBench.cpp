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
// waited for the system to map memory first written there. The times the
// system took the core from the thread (involuntary switches) are counted
// per callback too. On a virtual machine a vCPU the hypervisor takes away
// still counts as the thread's CPU time and is no switch the guest sees:
// `fixedWorkCallbacks` runs the same pacing with fixed arithmetic instead of
// plug-ins, so what stretches its callbacks is the machine's.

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
        std::vector<long> faults, preemptions;
        bool realTime = false;
    };

    struct ThreadCounts
    {
        long faults = 0, preemptions = 0;
    };

    // Page faults, and the times the system took the core from the thread.
    ThreadCounts threadCounts() noexcept
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return { usage.ru_minflt + usage.ru_majflt, usage.ru_nivcsw };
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

    // Times `callbacks` calls of the callback that makeCallback makes on the
    // audio thread, paced as a sound card paces a host.
    template <typename MakeCallback>
    CallbackTimes timeCallbacks (int block, double rate, int callbacks, MakeCallback makeCallback)
    {
        // Written whole here: a results array first written during the
        // callbacks would take a page fault every 512 of them, the bench's own.
        CallbackTimes result;
        result.micros.assign ((size_t) callbacks, 0.0);
        result.cpuMicros.assign ((size_t) callbacks, 0.0);
        result.faults.assign ((size_t) callbacks, 0);
        result.preemptions.assign ((size_t) callbacks, 0);

        std::thread audio ([&] {
            sched_param priority {};
            priority.sched_priority = 70;
            result.realTime = pthread_setschedparam (pthread_self(), SCHED_FIFO, &priority) == 0;

            // A host's audio thread has run before its plug-ins' first
            // callback: its stack and its own buffers are in memory already.
            walkStack();

            auto callback = makeCallback();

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

                const auto countsBefore = threadCounts();
                const auto cpuStart = threadCpuMicros();
                const auto start = std::chrono::steady_clock::now();

                callback (c);

                const auto end = std::chrono::steady_clock::now();
                result.micros[(size_t) c] = std::chrono::duration<double, std::micro> (end - start).count();
                result.cpuMicros[(size_t) c] = threadCpuMicros() - cpuStart;
                const auto countsAfter = threadCounts();
                result.faults[(size_t) c] = countsAfter.faults - countsBefore.faults;
                result.preemptions[(size_t) c] = countsAfter.preemptions - countsBefore.preemptions;
            }
        });

        audio.join();
        return result;
    }

    CallbackTimes runInstances (int instances, int block, double rate, int callbacks, std::initializer_list<Setting> settings)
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

        return timeCallbacks (block, rate, callbacks, [&processors, block] {
            std::vector<juce::AudioBuffer<float>> buffers;
            for (auto& p : processors)
            {
                buffers.emplace_back (juce::jmax (p->getTotalNumInputChannels(), p->getTotalNumOutputChannels()), block);
                buffers.back().clear();
            }

            juce::Random random (3);
            std::vector<float> noise ((size_t) (block * 64));
            for (auto& x : noise)
                x = (float) (0.25 * (random.nextDouble() * 2.0 - 1.0));

            return [&processors, block, buffers = std::move (buffers), noise = std::move (noise), midi = juce::MidiBuffer()] (int c) mutable {
                for (size_t i = 0; i < processors.size(); ++i)
                {
                    auto& buffer = buffers[i];
                    const auto* source = noise.data() + (size_t) ((c + (int) i) % 64) * (size_t) block;

                    for (int ch = 0; ch < 2; ++ch)
                        buffer.copyFrom (ch, 0, source, block);

                    processors[i]->processBlock (buffer, midi);
                }
            };
        });
    }

    // A chain of dependent multiplications and additions: the same work
    // every time, in registers, touching no memory.
    __attribute__ ((noinline)) double spin (long steps) noexcept
    {
        double x = 1.0;

        for (long i = 0; i < steps; ++i)
            x = x * 0.999999 + 1.0e-7;

        return x;
    }

    // No plug-in: each callback does the same fixed arithmetic, about as long
    // as the sixteen instances' median callback. Whatever stretches one of
    // these is the machine's (other threads, interrupts, the hypervisor), so
    // its long callbacks are the floor under the instances' own.
    CallbackTimes runFixedWork (int block, double rate, int callbacks, double share)
    {
        return timeCallbacks (block, rate, callbacks, [block, rate, share] {
            constexpr long probe = 100000;
            double fastest = 1.0e9;

            for (int k = 0; k < 20; ++k)
            {
                const auto start = std::chrono::steady_clock::now();
                benchmark::DoNotOptimize (spin (probe));
                fastest = std::min (fastest, std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count());
            }

            const auto budget = 1.0e6 * block / rate;
            const auto steps = (long) ((double) probe * share * budget / fastest);
            return [steps] (int) { benchmark::DoNotOptimize (spin (steps)); };
        });
    }

    constexpr double benchRate = 48000.0;

    void reportCallbacks (benchmark::State& state, int block, const CallbackTimes& times)
    {
        const auto budget = 1.0e6 * block / benchRate;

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

        // Callbacks in which the system took the core from the thread (a
        // thread or interrupt work above it), and the ones over budget among them.
        int preempted = 0, overPreempted = 0;

        for (size_t i = 0; i < times.preemptions.size(); ++i)
        {
            preempted += times.preemptions[i] > 0 ? 1 : 0;
            overPreempted += times.preemptions[i] > 0 && times.micros[i] > budget ? 1 : 0;
        }

        state.counters["preempted"] = preempted;
        state.counters["over_budget_preempted"] = overPreempted;
    }

    void hostCallbacks (benchmark::State& state, int instances, int block, std::initializer_list<Setting> settings)
    {
        benchhome::useOwnHome ("tarnwell-bench-instances");
        juce::ScopedJuceInitialiser_GUI juce;
        CallbackTimes times;

        for (auto _ : state)
            times = runInstances (instances, block, benchRate, (int) state.range (0), settings);

        reportCallbacks (state, block, times);
    }

    void fixedWorkCallbacks (benchmark::State& state, int block, double share)
    {
        CallbackTimes times;

        for (auto _ : state)
            times = runFixedWork (block, benchRate, (int) state.range (0), share);

        reportCallbacks (state, block, times);
    }
}

// 16 instances at 32 samples: the callbacks of ten seconds of audio.
BENCHMARK_CAPTURE (hostCallbacks, sixteen_os_soul_look_ahead_32, 16, 32, { { pOSBtn, 1.0f }, { pSoulBtn, 1.0f }, { pLookAheadBtn, 1.0f } })
    ->Arg (15000)
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);

// One instance at defaults over a minute of callbacks of 512: the rare long ones.
BENCHMARK_CAPTURE (hostCallbacks, one_defaults_512, 1, 512, {})->Arg (5625)->Iterations (1)->Unit (benchmark::kMillisecond);

// The same pacing and budget with no plug-in: fixed arithmetic of about half
// the budget per callback. Run it beside the instances on the same core: its
// callbacks over budget are the machine's.
BENCHMARK_CAPTURE (fixedWorkCallbacks, half_budget_32, 32, 0.5)->Arg (15000)->Iterations (1)->Unit (benchmark::kMillisecond);
