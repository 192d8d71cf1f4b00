/*
 * These tests cover EditorClock, which takes over the ticks of MultiTimer targets. add(target, id,
 * period) registers a timer. advanceTo(ms) then calls timerCallback for each id whose due time has
 * passed. TickLog stamps each callback with the clock time set just before the call. The tests
 * check that periods hold under various refresh rates and lateness, that coinciding periods tick
 * in the same refresh, how a late refresh and a long stall are handled, and that add stops the
 * target's own timer.
 */
#include "editor/EditorClock.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    // Notes the clock time of every tick it is given, per timer.
    struct TickLog : juce::MultiTimer
    {
        // The recorded time is the refresh's time, not the due time. A tick is therefore seen as
        // late by however long the refresh lagged.
        void timerCallback (int timerID) override { times[timerID].push_back (now); }

        double now = 0.0;
        std::map<int, std::vector<double>> times;
    };

    // Refreshes at `intervalMs` with a repeating pattern of lateness, as a
    // window's refresh timer delivers them.
    void refreshUntil (EditorClock& clock, TickLog& log, double endMs, double intervalMs,
                       std::vector<double> lateness = { 0.0 })
    {
        // The nth refresh happens at n × interval + lateness[n mod size]. With {0, 3, 1, 7} at 60
        // Hz, for example, refresh 3 comes at 50 + 7 = 57 ms.
        size_t n = 0;

        for (double t = 0.0; t <= endMs; t += intervalMs, ++n)
        {
            log.now = t + lateness[n % lateness.size()];
            clock.advanceTo (log.now);
        }
    }
}

TEST (EditorClock, EachTickKeepsItsPeriodWhateverTheRefreshRate)
{
    struct Refresh
    {
        double intervalMs;
        std::vector<double> lateness;
    };

    for (const auto& refresh : { Refresh { 10.0, { 0.0 } },
                                 Refresh { 1000.0 / 60.0, { 0.0 } },
                                 Refresh { 1000.0 / 60.0, { 0.0, 3.0, 1.0, 7.0 } },
                                 Refresh { 1000.0 / 144.0, { 0.0 } },
                                 Refresh { 50.0, { 0.0 } } })
    {
        EditorClock clock;
        TickLog log;

        // Each period is also used as its timer id, so the log is keyed by period.
        for (int period : { 30, 40, 60, 100, 500 })
            clock.add (log, period, period);

        constexpr double runMs = 60000.0;
        refreshUntil (clock, log, runMs, refresh.intervalMs, refresh.lateness);

        for (int period : { 30, 40, 60, 100, 500 })
        {
            const auto& times = log.times[period];
            SCOPED_TRACE (juce::String (refresh.intervalMs) + " ms refresh, " + juce::String (period) + " ms period");

            // Started at the first refresh: as many ticks as whole periods since.
            EXPECT_NEAR ((double) times.size(), runMs / period, 1.0);

            // None early, none later than the refresh after it was due.
            for (size_t i = 0; i < times.size(); ++i)
            {
                // Tick i is due at (i + 1) periods, so the first 30 ms tick is due at 30. The
                // upper bound allows one refresh interval plus 7, the largest lateness used.
                const auto due = (double) period * (double) (i + 1);
                EXPECT_GE (times[i], due) << i;
                EXPECT_LE (times[i], due + refresh.intervalMs + 7.0) << i;
            }
        }
    }
}

TEST (EditorClock, PeriodsThatMeetRunInTheSameRefresh)
{
    EditorClock clock;
    TickLog log;
    clock.add (log, 30, 30);
    clock.add (log, 60, 60);
    clock.add (log, 100, 100);
    refreshUntil (clock, log, 30000.0, 1000.0 / 60.0, { 0.0, 2.0, 9.0 });

    const auto& thirty = log.times[30];

    // Every 60 ms tick must be logged at a time the 30 ms timer also ticked.
    for (auto t : log.times[60])
        EXPECT_NE (std::find (thirty.begin(), thirty.end(), t), thirty.end()) << t;

    // 30 and 100 meet every 300 ms.
    for (size_t i = 2; i < log.times[100].size(); i += 3)
    {
        // Indices 2, 5, 8… are the 300, 600, 900 ms ticks of the 100 ms timer. These are also
        // every tenth tick of the 30 ms timer.
        const auto t = log.times[100][i];
        EXPECT_NE (std::find (thirty.begin(), thirty.end(), t), thirty.end()) << t;
    }
}

TEST (EditorClock, ALateRefreshCatchesUpAndALongStallStartsAfresh)
{
    EditorClock clock;
    TickLog log;
    clock.add (log, 0, 30);

    // The first advanceTo starts the schedule at 0. Jumping to 100 fires the three ticks due at
    // 30, 60 and 90, all stamped 100.
    log.now = 0.0;
    clock.advanceTo (0.0);
    log.now = 100.0;
    clock.advanceTo (100.0);
    EXPECT_EQ (log.times[0], (std::vector<double> { 100.0, 100.0, 100.0 })) << "due at 30, 60 and 90";

    log.times.clear();
    // After a 4.9 s gap, only one tick fires instead of about 163.
    log.now = 5000.0;
    clock.advanceTo (5000.0);
    EXPECT_EQ (log.times[0].size(), 1u) << "no burst after a stall";

    // The schedule restarts from 5000. At 5029 nothing is due yet, and 5030 gives the next tick.
    log.now = 5029.0;
    clock.advanceTo (5029.0);
    log.now = 5030.0;
    clock.advanceTo (5030.0);
    EXPECT_EQ (log.times[0], (std::vector<double> { 5000.0, 5030.0 }));
}

TEST (EditorClock, TakesTheTickOverFromTheTargetsOwnTimer)
{
    TickLog log;
    // Timer 0 is the one handed to the clock and must stop. Timer 1 is not handed over and keeps
    // running.
    log.startTimer (0, 30);
    log.startTimer (1, 2000);

    EditorClock clock;
    clock.add (log, 0, 30);

    EXPECT_FALSE (log.isTimerRunning (0));
    EXPECT_TRUE (log.isTimerRunning (1));
}
