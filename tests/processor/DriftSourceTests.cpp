/*
 * Checks that a seeded DriftSource gives one sequence of draws however it is consumed: one at a
 * time, in runs through nextDraws, or peeked with drawAhead before skipDraws. The draws must match
 * bit for bit and each lie in [0, 0.01). Three sources share each seed and must stay in step after
 * every run length, including zero and runs longer than maximumAhead.
 */
#include "processor/DriftSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

TEST (DriftSource, DrawsTakenInRunsSeenAheadOrSkippedAreTheDrawsTakenOneByOne)
{
    // Seeds beyond the generator's 48 bits too: a randomly seeded source starts with any 64 bits.
    for (const juce::int64 seed : { (juce::int64) 0, (juce::int64) 7, (juce::int64) -1, (juce::int64) 0x7edcba9876543210 })
    {
        SCOPED_TRACE (seed);
        DriftSource single, runs, skipping;
        single.setSeed (seed);
        runs.setSeed (seed);
        skipping.setSeed (seed);

        for (const int count : { 10, 1, 0, 3, 10, 25 })
        {
            // drawn holds the longest run of 25, and ahead holds at most maximumAhead peeked
            // draws.
            double drawn[25] {}, ahead[DriftSource::maximumAhead] {};

            // Peeks come before the skip, so drawAhead (i) must give the i-th draw still to come
            // without using it up.
            for (int i = 0; i < std::min (count, DriftSource::maximumAhead); ++i)
                ahead[i] = skipping.drawAhead (i);

            runs.nextDraws (drawn, count);
            skipping.skipDraws (count);

            for (int i = 0; i < count; ++i)
            {
                const auto expected = single.nextDraw();
                // memcmp compares the bits themselves, not just the values.
                EXPECT_EQ (std::memcmp (&expected, &drawn[i], sizeof expected), 0) << count << ", " << i;
                EXPECT_TRUE (drawn[i] >= 0.0 && drawn[i] < 0.01);

                if (i < DriftSource::maximumAhead)
                {
                    EXPECT_EQ (std::memcmp (&expected, &ahead[i], sizeof expected), 0) << count << ", " << i;
                }
            }

            // All go on from the same place.
            const auto next = single.nextDraw();
            EXPECT_EQ (runs.nextDraw(), next) << count;
            EXPECT_EQ (skipping.nextDraw(), next) << count;
        }
    }
}
