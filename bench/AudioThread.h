/*
 * Drives a set of processors the way a host's single audio thread would. A thread, started on
 * construction, fills a stereo 512-sample block with a 1 kHz sine at the given gain and runs it
 * through every processor in turn. It then sleeps until the next 44.1 kHz block is due. The vector
 * is held by reference, so it and its processors must outlive the AudioThread. CPU time is counted
 * only after startCounting, from the block in which the start is taken.
 */
#pragma once

#include "processor/PluginProcessor.h"

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace benchaudio
{
    // Sum of user and system CPU time in seconds for the given target, which run passes as
    // RUSAGE_THREAD, the calling thread.
    inline double cpuSeconds (int who)
    {
        rusage usage {};
        getrusage (who, &usage);
        return (double) usage.ru_utime.tv_sec + 1.0e-6 * (double) usage.ru_utime.tv_usec
               + (double) usage.ru_stime.tv_sec + 1.0e-6 * (double) usage.ru_stime.tv_usec;
    }

    // Blocks at the pace of a 44.1 kHz device for every processor in turn, as
    // a host's one audio thread does; counts its own CPU time.
    class AudioThread
    {
    public:
        AudioThread (std::vector<std::unique_ptr<PluginProcessor>>& p, float toneGain)
            : processors (p),
              gain (toneGain),
              thread ([this] { run(); })
        {
        }

        ~AudioThread()
        {
            running = false;
            thread.join();
        }

        void startCounting() { countFrom = true; }
        double countedSeconds() const { return counted.load(); }

    private:
        void run()
        {
            constexpr int blockSize = 512;
            constexpr double rate = 44100.0;
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            double phase = 0.0;
            double start = -1.0;
            auto next = std::chrono::steady_clock::now();
            // 1e6 × 512 / 44100 = 11609.98, truncated to 11609 µs. Sleeping until an
            // ever-advancing deadline keeps the pace without drift, and a late block makes the
            // following ones run back to back.
            const auto period = std::chrono::microseconds ((long long) (1.0e6 * blockSize / rate));

            while (running)
            {
                const auto blockPhase = phase;

                for (auto& processor : processors)
                {
                    // Every processor hears the same stretch of tone. The buffer is refilled for
                    // each one because processBlock works on it in place.
                    phase = blockPhase;

                    for (int i = 0; i < blockSize; ++i)
                    {
                        const auto sample = gain * (float) std::sin (phase);
                        phase += 2.0 * juce::MathConstants<double>::pi * 1000.0 / rate;
                        buffer.setSample (0, i, sample);
                        buffer.setSample (1, i, sample);
                    }

                    processor->processBlock (buffer, midi);
                }

                phase = std::fmod (phase, 2.0 * juce::MathConstants<double>::pi);

                if (countFrom && start < 0.0)
                    start = cpuSeconds (RUSAGE_THREAD);

                if (start >= 0.0)
                    counted = cpuSeconds (RUSAGE_THREAD) - start;

                next += period;
                std::this_thread::sleep_until (next);
            }
        }

        std::vector<std::unique_ptr<PluginProcessor>>& processors;
        float gain;
        std::atomic<bool> running { true }, countFrom { false };
        std::atomic<double> counted { 0.0 };
        // Declared last, so every other member is set up before run starts on it.
        std::thread thread;
    };

}
