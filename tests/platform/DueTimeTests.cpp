#include "platform/DueTime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
    // The runs due at each time, asked until none is, for a job of a 30 ms
    // period started at `start`.
    template <typename Time>
    std::vector<int> runsAt (Time start, const std::vector<Time>& offsets)
    {
        platform::DueTime<Time> due;
        std::vector<int> runs;
        const auto runsDueBy = [&due] (Time now) {
            int count = 0;

            while (due.takeRun (now))
                ++count;

            return count;
        };

        runs.push_back (runsDueBy (start));
        due.start (start, Time (30));

        for (auto offset : offsets)
            runs.push_back (runsDueBy (Time (start + offset)));

        return runs;
    }
}

// Nothing before the start; one run per period after it; a late caller catches
// up what it missed; from four periods behind it starts afresh with one run.
TEST (DueTime, RunsOncePerPeriodCatchesUpAndStartsAfreshAfterALongStall)
{
    const std::vector<int> expected { 0, 0, 1, 0, 1, 3, 1, 0, 1 };

    // 29: not yet; 30: due; 59: not; 60; 150: 90, 120 and 150; 5000: one run, afresh;
    // 5029: not yet; 5030: the period counts from the restart.
    const std::vector<double> times { 29.0, 30.0, 59.0, 60.0, 150.0, 5000.0, 5029.0, 5030.0 };
    EXPECT_EQ (runsAt (0.0, times), expected);
    EXPECT_EQ (runsAt (1000.25, times), expected);

    // On the 32-bit counter across its wrap.
    std::vector<std::uint32_t> counter;

    for (auto t : times)
        counter.push_back ((std::uint32_t) t);

    EXPECT_EQ (runsAt<std::uint32_t> (0xffffffc0u, counter), expected);
}

// One run at a time: a caller that takes one a call (a block) catches up over
// the calls that follow, with the due time one period on each time.
TEST (DueTime, ALateJobCatchesUpOneRunPerCall)
{
    platform::DueTime<std::uint32_t> due;
    due.start (1000u, 30u);

    std::vector<bool> taken;

    for (const std::uint32_t now : { 1100u, 1100u, 1100u, 1100u, 1119u, 1120u })
        taken.push_back (due.takeRun (now));

    EXPECT_EQ (taken, (std::vector<bool> { true, true, true, false, false, true })) << "due at 1030, 1060, 1090, then 1120";
}
