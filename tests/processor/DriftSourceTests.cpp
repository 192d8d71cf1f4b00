#include "processor/DriftSource.h"

#include <gtest/gtest.h>

#include <cstring>

TEST (DriftSource, DrawsTakenInRunsAreTheDrawsTakenOneByOne)
{
    // Seeds beyond the generator's 48 bits too: a randomly seeded source starts with any 64 bits.
    for (const juce::int64 seed : { (juce::int64) 0, (juce::int64) 7, (juce::int64) -1, (juce::int64) 0x7edcba9876543210 })
    {
        SCOPED_TRACE (seed);
        DriftSource single, runs;
        single.setSeed (seed);
        runs.setSeed (seed);

        for (const int count : { 10, 1, 0, 3, 10, 25 })
        {
            double drawn[25] {};
            runs.nextDraws (drawn, count);

            for (int i = 0; i < count; ++i)
            {
                const auto expected = single.nextDraw();
                EXPECT_EQ (std::memcmp (&expected, &drawn[i], sizeof expected), 0) << count << ", " << i;
                EXPECT_TRUE (drawn[i] >= 0.0 && drawn[i] < 0.01);
            }
        }

        // Both go on from the same place.
        EXPECT_EQ (single.nextDraw(), runs.nextDraw());
    }
}
