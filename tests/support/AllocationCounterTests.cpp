/*
 * Checks that the counter sees operator new, malloc through JUCE buffers and nothing from other
 * threads.
 */
#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <thread>
#include <vector>

#include "AllocationCounter.h"

namespace
{
    TEST (AllocationCounter, SeesNewMallocAndJuceBuffersButNotOtherThreads)
    {
        if (! testutil::AllocationCounter::isAvailable())
            GTEST_SKIP() << "allocations are not counted under a sanitizer";

        testutil::AllocationCounter counter;
        EXPECT_EQ (counter.count(), 0);

        auto owned = std::make_unique<int> (3);
        EXPECT_EQ (counter.count(), 1);

        std::vector<double> values (100);
        // The vector's storage is one allocation.
        EXPECT_EQ (counter.count(), 2);

        juce::AudioBuffer<double> buffer (2, 64); // malloc through JUCE's heap blocks
        // At least one, since the buffer may allocate more than once.
        EXPECT_GE (counter.count(), 3);

        // Another thread's allocations are its own.
        std::int64_t seenByOtherThread = -1;
        std::thread worker ([&seenByOtherThread] {
            testutil::AllocationCounter own;
            std::vector<int> elsewhere (50);
            seenByOtherThread = own.count();
        });

        // Restarted before the join, so anything the worker allocates would show here if counting
        // leaked across threads.
        counter.restart();
        worker.join();
        EXPECT_EQ (seenByOtherThread, 1);
        EXPECT_EQ (counter.count(), 0);

        // Clearing reuses existing storage, so the count must stay zero.
        buffer.clear();
        EXPECT_EQ (counter.count(), 0);
    }
}
