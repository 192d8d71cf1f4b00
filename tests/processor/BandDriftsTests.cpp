/*
 * Checks when band drifts are drawn. BandDrifts takes two RIZ5500 bands with 30 and 60 ms
 * intervals and is advanced along a 32-bit millisecond counter. The test counts draws over three
 * seconds across the counter's wrap, before and after restart, and after a pause. A second test
 * lets a prepared processor drift its sub-processors' bands from a test clock as it processes
 * blocks, with no band timer and no allocation. Either way, a draw is seen by zeroing driftGain
 * before a step and finding it nonzero after.
 */
#include "platform/Clock.h"
#include "processor/BandDrifts.h"
#include "processor/PluginProcessor.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST (BandDrifts, EachBandDrawsOncePerIntervalOnTheClockWhateverTheBlockLength)
{
    for (const std::uint32_t blockMs : { 1u, 10u, 23u })
    {
        SCOPED_TRACE (blockMs);
        RIZ5500<double> fast ("fast", RIZ5500<double>::DriftClock::owner), slow ("slow", RIZ5500<double>::DriftClock::owner);
        fast.driftIntervalMs = 30.0;
        slow.driftIntervalMs = 60.0;

        for (auto* band : { &fast, &slow })
            band->driftAmount = 1.6;

        DriftSource source;
        source.setSeed (7);
        BandDrifts drifts;
        drifts.add (fast, source);
        drifts.add (slow, source);

        std::vector<std::uint32_t> fastDraws, slowDraws;
        // Zeroes both gains, advances to t, and records t for each band whose gain changed.
        const auto advance = [&] (std::uint32_t t) {
            fast.driftGain = 0.0;
            slow.driftGain = 0.0;
            drifts.advanceTo (t);

            if (fast.driftGain.load() != 0.0)
                fastDraws.push_back (t);

            if (slow.driftGain.load() != 0.0)
                slowDraws.push_back (t);
        };

        // 1024 ms before the 32-bit counter wraps, so the 3000 ms run crosses the wrap and t -
        // start stays correct in unsigned arithmetic.
        const std::uint32_t start = 0xfffffc00u; // across the counter's wrap
        advance (start);
        EXPECT_TRUE (fastDraws.empty()) << "nothing drifts before the first restart";

        drifts.restart (start);
        auto t = start;

        // Steps of 1, 10 or 23 ms up to 3000 ms after restart. The block length must not change
        // the count: 3000 / 30 = 100 fast draws and 3000 / 60 = 50 slow ones, each within one.
        for (; t - start <= 3000; t += blockMs)
            advance (t);

        EXPECT_GE (fastDraws.front() - start, 30u);
        EXPECT_NEAR ((double) fastDraws.size(), 100.0, 1.0);
        EXPECT_NEAR ((double) slowDraws.size(), 50.0, 1.0);

        // After a pause (no blocks), one draw, then the interval counts afresh.
        fastDraws.clear();
        // A 5000 ms gap with no advance stands for a pause.
        t += 5000;

        for (const auto end = t + 40; t < end; t += blockMs)
            advance (t);

        ASSERT_FALSE (fastDraws.empty());
        EXPECT_LE (fastDraws.size(), 2u) << "no burst after a pause";
        // If two draws fall in the 40 ms window, they must still be a full interval apart.
        EXPECT_TRUE (fastDraws.size() == 1 || fastDraws[1] - fastDraws[0] >= 30u);
    }
}

TEST (BandDrifts, TheProcessorsBandsDriftAsItProcessesBlocksWithoutAllocating)
{
    // Static, so the captureless lambda can read it and the test can move the clock by changing
    // it.
    static std::uint32_t now = 500000;
    platform::setMillisecondCounterForTesting ([] { return now; });

    {
        // The processor lives in its own scope so it is destroyed before the clock override is
        // cleared below.
        PluginProcessor p;
        p.prepareToPlay (44100.0, 512);
        juce::AudioBuffer<double> block (4, 512);
        juce::MidiBuffer midi;
        block.clear();
        p.processBlock (block, midi);

        // Collects the given band member from both sub-processors through a pointer to member.
        const auto bands = [&p] (auto member) {
            return std::vector<RIZ5500<double>*> { &(p.subProcessor1.*member), &(p.subProcessor2.*member) };
        };

        const auto zeroAll = [&] {
            for (auto member : { &SubProcessor::txtrBand, &SubProcessor::txhpBand })
                for (auto* band : bands (member))
                    band->driftGain = 0.0;
        };

        for (auto member : { &SubProcessor::txtrBand, &SubProcessor::txhpBand })
            for (auto* band : bands (member))
                EXPECT_FALSE (band->isTimerRunning (band->timerId)) << "no timer wakes for a band";

        const auto drifted = [&] (auto member) {
            auto count = 0;

            for (auto* band : bands (member))
                count += band->driftGain.load() != 0.0 ? 1 : 0;

            return count;
        };

        zeroAll();
        // 29 ms on is still short of the 30 ms interval, so no band may have drawn.
        now += 29;
        p.processBlock (block, midi);
        EXPECT_EQ (drifted (&SubProcessor::txtrBand) + drifted (&SubProcessor::txhpBand), 0) << "not due yet";

        now += 1;
        testutil::AllocationCounter allocations;
        // The block that reaches 30 ms is counted for allocations, since drawing happens inside
        // processBlock.
        p.processBlock (block, midi);

        if (testutil::AllocationCounter::isAvailable())
        {
            EXPECT_EQ (allocations.count(), 0);
        }

        // At 30 ms only the 30 ms texture bands are due; the 60 ms bands are not.
        EXPECT_EQ (drifted (&SubProcessor::txtrBand), 2) << "every 30 ms";
        EXPECT_EQ (drifted (&SubProcessor::txhpBand), 0) << "every 60 ms";

        zeroAll();
        // At 60 ms both intervals come due, so all four bands draw in the same block.
        now += 30;
        p.processBlock (block, midi);
        EXPECT_EQ (drifted (&SubProcessor::txtrBand), 2);
        EXPECT_EQ (drifted (&SubProcessor::txhpBand), 2);
    }

    platform::setMillisecondCounterForTesting ({});
}
