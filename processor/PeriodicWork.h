#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <deque>
#include <functional>

/** The processor's periodic jobs on one timer: each job keeps its own period,
    and the timer ticks at the shortest period of the running jobs, running
    every job that has come due. */
class PeriodicWork : private juce::Timer
{
public:
    PeriodicWork() = default;
    ~PeriodicWork() override;

    /** Adds a job, not running; returns its number. Before any job starts. */
    int add (std::function<void()> job);

    /** Runs job `index` every `periodMs` from now on, restarting it when it runs
        already. Any thread. */
    void start (int index, int periodMs);

    /** Any thread. */
    void stop (int index);

    bool isRunning (int index) const;
    int periodOf (int index) const;

    /** The timer's own period: the shortest of the running jobs, 0 when none runs. */
    int tickPeriod() const;

    /** Runs every job that has come due by `nowMs` (on the millisecond counter). */
    void advanceTo (double nowMs);

    /** Jobs this many periods late or more are not caught up but started afresh. */
    static constexpr int longestCatchUp = 4;

private:
    struct Job
    {
        std::function<void()> run;
        std::atomic<int> periodMs { 0 };
        std::atomic<unsigned> starts { 0 };

        // Message thread only.
        unsigned startsSeen = 0;
        double dueMs = -1.0;
    };

    void timerCallback() override;
    int shortestPeriod() const;
    void retime();

    std::deque<Job> jobs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PeriodicWork)
};
