#pragma once

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <poll.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

/** Runs the message loop as a host's own run loop does: asleep in poll() on
    the framework's descriptors until one is ready, then one dispatch at a time.
    Each dispatch is a slice of the message thread's time that nothing else on
    it can interrupt (a timer callback, a repaint of the window, an X event);
    the longest slice is kept in wall time and in the thread's own CPU time
    (which a machine busy with other work does not stretch), with the number of
    slices longer than a limit (each printed with its time when the environment
    has TARNWELL_BENCH_LONG_SLICES). */
class MessageLoop
{
public:
    static constexpr double longSliceMs = 8.0;

    /** Runs the loop until `seconds` have passed, or until `until` says so. */
    template <typename Stop>
    void runFor (double seconds, Stop until)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + 1000.0 * seconds;

        for (auto now = juce::Time::getMillisecondCounterHiRes(); now < end && ! until();
             now = juce::Time::getMillisecondCounterHiRes())
        {
            const auto wallStart = now;
            const auto cpuStart = threadCpuMs();
            const auto faultsStart = threadPageFaults();

            if (juce::dispatchNextMessageOnSystemQueue (true))
            {
                const auto wall = juce::Time::getMillisecondCounterHiRes() - wallStart;
                const auto cpu = threadCpuMs() - cpuStart;
                longestWallMs = juce::jmax (longestWallMs, wall);
                if (cpu > longestCpuMs)
                {
                    longestCpuMs = cpu;
                    faultsInLongestCpu = threadPageFaults() - faultsStart;
                }

                longWall += wall > limitMs ? 1 : 0;

                if (wall > printOverMs() && std::getenv ("TARNWELL_BENCH_LONG_SLICES") != nullptr)
                {
                    timespec t {};
                    clock_gettime (CLOCK_MONOTONIC, &t);
                    std::fprintf (stderr, "long slice: %.1f ms (%.1f ms CPU, %ld pages first touched), %.3f s after the count began, ended at %ld.%06ld\n",
                                  wall, cpu, threadPageFaults() - faultsStart, (wallStart - origin) / 1000.0, (long) t.tv_sec, t.tv_nsec / 1000);
                }

                longCpu += cpu > limitMs ? 1 : 0;
                ++slices;
                continue;
            }

            sleepUntilReady (juce::jmin (100, (int) (end - now) + 1));
        }
    }

    void runFor (double seconds)
    {
        runFor (seconds, [] { return false; });
    }

    /** Starts counting afresh, slices over the limit counted as long. */
    void reset (double limit = longSliceMs)
    {
        *this = {};
        limitMs = limit;
    }

    double limitMs = longSliceMs;

    double origin = juce::Time::getMillisecondCounterHiRes();
    double longestWallMs = 0.0, longestCpuMs = 0.0;
    int longWall = 0, longCpu = 0, slices = 0;

    // Pages first touched in the longest slice by CPU time: on a virtual
    // machine each costs microseconds of the slice.
    long faultsInLongestCpu = 0;

    /** Slices printed: over the limit, or over TARNWELL_BENCH_PRINT_OVER_MS
        when that is set (to see what the slices just under the limit do). */
    double printOverMs() const
    {
        const auto* over = std::getenv ("TARNWELL_BENCH_PRINT_OVER_MS");
        return over != nullptr && std::atof (over) > 0.0 ? std::atof (over) : limitMs;
    }

    /** The calling thread's own CPU time so far. */
    static double threadCpuMs()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return 1.0e3 * (double) t.tv_sec + 1.0e-6 * (double) t.tv_nsec;
    }

    /** The calling thread's page faults so far (pages first touched). */
    static long threadPageFaults()
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return usage.ru_minflt;
    }

private:
    static void sleepUntilReady (int timeoutMs)
    {
        std::vector<pollfd> fds;

        for (auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
            fds.push_back ({ fd, POLLIN, 0 });

        poll (fds.data(), (nfds_t) fds.size(), timeoutMs);
    }
};
