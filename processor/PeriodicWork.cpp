#include "processor/PeriodicWork.h"

PeriodicWork::~PeriodicWork()
{
    stopTimer();
}

int PeriodicWork::add (std::function<void()> job)
{
    jobs.emplace_back().run = std::move (job);
    return (int) jobs.size() - 1;
}

void PeriodicWork::start (int index, int periodMs)
{
    jassert (periodMs > 0);
    auto& job = jobs[(size_t) index];
    job.periodMs.store (periodMs);
    job.starts.fetch_add (1);
    retime();
}

void PeriodicWork::stop (int index)
{
    jobs[(size_t) index].periodMs.store (0);
    retime();
}

bool PeriodicWork::isRunning (int index) const
{
    return periodOf (index) > 0;
}

int PeriodicWork::periodOf (int index) const
{
    return jobs[(size_t) index].periodMs.load();
}

int PeriodicWork::tickPeriod() const
{
    return getTimerInterval();
}

int PeriodicWork::shortestPeriod() const
{
    auto shortest = 0;

    for (const auto& job : jobs)
        if (const auto period = job.periodMs.load(); period > 0 && (shortest == 0 || period < shortest))
            shortest = period;

    return shortest;
}

void PeriodicWork::retime()
{
    const auto shortest = shortestPeriod();

    if (shortest == 0)
        stopTimer();
    else if (shortest != getTimerInterval())
        startTimer (shortest);
}

void PeriodicWork::timerCallback()
{
    advanceTo (juce::Time::getMillisecondCounterHiRes());
}

void PeriodicWork::advanceTo (double nowMs)
{
    // A tick may come a little before a job's time: a job due within half a
    // tick runs now rather than a whole tick late, and its next time still
    // counts from its own period, so it keeps its rate.
    const auto slackMs = 0.5 * shortestPeriod();

    for (auto& job : jobs)
    {
        const auto periodMs = job.periodMs.load();

        if (periodMs <= 0)
            continue;

        // A job started (or restarted) since the last tick is first due one
        // period after this tick; jobs that start together stay together.
        if (const auto starts = job.starts.load(); starts != job.startsSeen)
        {
            job.startsSeen = starts;
            job.dueMs = nowMs + periodMs;
            continue;
        }

        if (nowMs - job.dueMs >= longestCatchUp * periodMs)
            job.dueMs = nowMs;

        while (job.dueMs <= nowMs + slackMs)
        {
            job.dueMs += periodMs;
            job.run();
        }
    }
}
