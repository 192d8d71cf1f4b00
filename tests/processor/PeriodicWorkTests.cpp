/*
 * Drives PeriodicWork by hand. Jobs are added as callbacks, started and stopped by the index that
 * add returns, and run when advanceTo is given the current time. tickPeriod reports the shortest
 * period among running jobs, or 0 when none runs. The tests check each job's rate under late and
 * early ticks, restarts and stalls, and that a constructed and prepared PluginProcessor runs no
 * timer of its own.
 */
#include "processor/PeriodicWork.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

TEST (PeriodicWork, TicksAtTheShortestPeriodAndEachJobKeepsItsOwnRate)
{
    // Three lateness patterns, used in turn across the ticks: none, ticks up to 9 late, and ticks
    // that alternate between slightly early and slightly late.
    for (const auto& lateness : { std::vector<double> { 0.0 }, std::vector<double> { 0.0, 4.0, 1.0, 9.0 },
                                  std::vector<double> { -0.4, 0.3 } })
    {
        PeriodicWork work;
        std::map<int, std::vector<double>> log;
        double now = 0.0;
        const int periods[] = { 30, 60, 50 };

        // Each job logs the time of every run under its own period. start below uses the positions
        // 0, 1 and 2, in the order the jobs were added.
        for (auto period : periods)
            work.add ([&log, &now, period] { log[period].push_back (now); });

        EXPECT_EQ (work.tickPeriod(), 0) << "no job runs: no timer";

        for (int i = 0; i < 3; ++i)
            work.start (i, periods[i]);

        EXPECT_EQ (work.tickPeriod(), 30);

        size_t n = 0;

        // Gives 101 ticks, 30 apart, from 0 to 3000, and n picks the lateness for each tick.
        for (double t = 0.0; t <= 3000.0; t += 30.0, ++n)
        {
            now = t + lateness[n % lateness.size()];
            work.advanceTo (now);
        }

        // Started at the first tick, each runs once per period from then on.
        EXPECT_NEAR ((double) log[30].size(), 100.0, 1.0);
        // 3000 / 60 = 50 runs and 3000 / 50 = 60 runs, with one run of slack for where the count
        // begins.
        EXPECT_NEAR ((double) log[60].size(), 50.0, 1.0);
        EXPECT_NEAR ((double) log[50].size(), 60.0, 1.0);

        // 30 and 60 meet: the slower runs in the faster's ticks.
        for (auto t : log[60])
            EXPECT_NE (std::find (log[30].begin(), log[30].end(), t), log[30].end()) << t;
    }
}

TEST (PeriodicWork, StopsRestartsAndRetimes)
{
    PeriodicWork work;
    std::vector<double> ran;
    double now = 0.0;
    const auto job = work.add ([&] { ran.push_back (now); });
    const auto other = work.add ([] {});

    work.start (job, 50);
    work.start (other, 30);
    EXPECT_EQ (work.tickPeriod(), 30);

    work.stop (other);
    EXPECT_FALSE (work.isRunning (other));
    // With the 30 job stopped, the shortest running period is the job's own 50.
    EXPECT_EQ (work.tickPeriod(), 50);
    EXPECT_EQ (work.periodOf (job), 50);

    // The tick at 0 only starts the count, so the job first runs one period later, at 50.
    for (now = 0.0; now <= 200.0; now += 50.0)
        work.advanceTo (now);

    EXPECT_EQ (ran, (std::vector<double> { 50.0, 100.0, 150.0, 200.0 }));

    // A restart counts the period afresh from the next tick.
    ran.clear();
    work.start (job, 50);
    for (now = 230.0; now <= 400.0; now += 50.0)
        work.advanceTo (now);

    // After the restart, the tick at 230 starts the count afresh, so runs fall at 280, 330 and
    // 380.
    EXPECT_EQ (ran, (std::vector<double> { 280.0, 330.0, 380.0 }));

    work.stop (job);
    EXPECT_EQ (work.tickPeriod(), 0);
}

TEST (PeriodicWork, ALateTickCatchesUpAndALongStallStartsAfresh)
{
    PeriodicWork work;
    int runs = 0;
    const auto job = work.add ([&] { ++runs; });
    work.start (job, 30);

    // The tick at 0 starts the count, and the next call catches up on the periods missed. The
    // catching up only happens while the gap is short, as the tick at 5000 shows.
    work.advanceTo (0.0);
    work.advanceTo (100.0);
    EXPECT_EQ (runs, 3) << "due at 30, 60 and 90";

    runs = 0;
    work.advanceTo (5000.0);
    EXPECT_EQ (runs, 1) << "no burst after a stall";
}

TEST (PeriodicWork, TheProcessorRunsNoTimerOfItsOwnOutsideAAX)
{
    PluginProcessor p;
    EXPECT_EQ (p.periodicWork.tickPeriod(), 0);

    p.prepareToPlay (44100.0, 512);
    EXPECT_EQ (p.periodicWork.tickPeriod(), 0) << "the peaks fall when read, the bands drift with the blocks";

    // Neither section's band timers nor the processor's own timer ids 1 to 9 may be running after
    // construction and preparation.
    for (auto* section : { &p.subProcessor1, &p.subProcessor2 })
    {
        EXPECT_FALSE (section->txtrBand.isTimerRunning (section->txtrBand.timerId));
        EXPECT_FALSE (section->txhpBand.isTimerRunning (section->txhpBand.timerId));
    }

    for (int id = 1; id < 10; ++id)
        EXPECT_FALSE (p.isTimerRunning (id)) << id;
}
