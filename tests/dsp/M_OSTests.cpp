/*
 * Tests M_OS, the oversampling host. Each test reads its stage, latency, alignment delay lines and
 * current path, and runs audio through process with a callback that sees the upsampled block. The
 * prepared helper sets enabled and mode before prepareOS, since the stage and latency are already
 * settled by the time it returns. Later changes go through updateOS. The tests cover the stage
 * picked for each rate, latency and alignment, timing of an impulse and a step, block splitting,
 * mono and unknown modes, recovery from non-finite input, processing without allocation, switching
 * paths, and two threads switching at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "support/AllocationCounter.h"
#include "SignalTestUtils.h"
#include "dsp/M_OS.h"

namespace
{
    // Writes enabled and mode first so that prepareOS sees them. The spec is rate, maximum block
    // size and channel count. Returns the same object so a caller can chain on it.
    M_OS& prepared (M_OS& os, double rate, int mode, bool enabled = true, juce::uint32 maxBlock = 512, juce::uint32 channels = 2)
    {
        os.enabled = enabled;
        os.mode = mode;
        os.prepareOS ({ rate, maxBlock, channels });
        return os;
    }

    // Returns the first index of the largest magnitude, because the strict comparison keeps the
    // earlier of two equal peaks. On ties this gives latency rather than latency + 1 in the
    // impulse test. An empty buffer yields 0.
    int peakIndex (const juce::AudioBuffer<double>& buffer, int channel)
    {
        int peak = 0;

        for (int i = 1; i < buffer.getNumSamples(); ++i)
            if (std::abs (buffer.getSample (channel, i)) > std::abs (buffer.getSample (channel, peak)))
                peak = i;

        return peak;
    }

    juce::AudioBuffer<double> testSignal (int channels, int length)
    {
        juce::AudioBuffer<double> buffer (channels, length);
        testsignal::fill (buffer, [] (int ch, int i) {
            // Two sines, the first shifted by one radian per channel, plus a 0.5 spike at sample
            // 300 as a transient. The sum stays within ±1.4.
            return 0.6 * std::sin (0.031 * i + ch) + 0.3 * std::sin (0.57 * i) + (i == 300 ? 0.5 : 0.0);
        });
        return buffer;
    }

    // Processes the buffer through the host in consecutive blocks of the given lengths.
    void processInBlocks (M_OS& os, juce::AudioBuffer<double>& buffer, const std::vector<int>& lengths)
    {
        // An empty buffer that only points into the caller's memory, so each block is processed in
        // place without copying.
        juce::AudioBuffer<double> block (buffer.getNumChannels(), 0);
        int start = 0;

        for (auto length : lengths)
        {
            // Views length samples starting at start; the offsets accumulate, e.g. 0, 512, 612,
            // 649 for the lengths used below.
            block.setDataToReferTo (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
            os.process (block, [] (juce::dsp::AudioBlock<double>&) {});
            start += length;
        }
    }
}

TEST (M_OS, AutomaticModePicksTheFactorByRate)
{
    struct Case
    {
        double rate;
        int stage;
    };
    // Mode 2 is the automatic mode. Stage 3 is expected at 44.1, 48 and 22.05 kHz, stage 2 at 88.2
    // and 96 kHz, stage 1 at 64, 176.4 and 192 kHz.
    const Case cases[] = { { 44100.0, 3 }, { 48000.0, 3 }, { 64000.0, 1 }, { 88200.0, 2 }, { 96000.0, 2 }, { 176400.0, 1 }, { 192000.0, 1 }, { 22050.0, 3 } };

    for (const auto& c : cases)
    {
        M_OS os;
        prepared (os, c.rate, 2);
        EXPECT_EQ (os.stageIndex.load(), c.stage) << c.rate << " Hz";
    }
}

TEST (M_OS, LatencyFollowsModeAndRateAndSetsEveryAlignmentDelay)
{
    struct Case
    {
        double rate;
        int mode;
        bool enabled;
        int stage;
    };
    // Disabled, mode 0 and the unknown mode 7 all keep stage 0. Mode 0 still reports latency from
    // its own path, the other two report none.
    const Case cases[] = {
        { 48000.0, 1, false, 0 },
        { 48000.0, 0, true, 0 },
        { 48000.0, 7, true, 0 },
        { 44100.0, 1, true, 1 },
        { 48000.0, 2, true, 3 },
        { 96000.0, 2, true, 2 },
        { 192000.0, 2, true, 1 },
    };

    for (const auto& c : cases)
    {
        M_OS os;
        prepared (os, c.rate, c.mode, c.enabled);

        int expected = 0;

        // Mode 0 costs 20 samples, modes 1 and 2 cost the chosen stage's latency truncated to
        // whole samples, and anything else costs 0.
        if (c.enabled && c.mode == 0)
            expected = 20;
        else if (c.enabled && (c.mode == 1 || c.mode == 2))
            expected = (int) os.oversamplers[(size_t) c.stage]->getLatencyInSamples();

        SCOPED_TRACE (std::to_string (c.rate) + " Hz, mode " + std::to_string (c.mode));
        EXPECT_EQ (os.stageIndex.load(), c.stage);
        EXPECT_EQ (os.latency.load(), expected);

        if (c.stage != 0)
        {
            // Any real oversampling stage must delay by at least one sample, or the alignment
            // check would pass vacuously.
            EXPECT_GT (expected, 0);
        }

        // Both channels of every alignment line must carry exactly the reported latency.
        for (auto& line : os.delayLines)
        {
            EXPECT_EQ (line->delay[0].load(), (double) expected);
            EXPECT_EQ (line->delay[1].load(), (double) expected);
        }
    }

    // An unchanged latency leaves the lines alone; switching off clears it.
    M_OS os;
    // Mode 0 at 48 kHz reports 20. The line is then set to 3 by hand so the test can tell whether
    // updateOS rewrote it.
    prepared (os, 48000.0, 0);
    os.delayLines[1]->delay[0] = 3.0;
    // Latency is still 20, so the hand-set 3 must survive. Lines are rewritten only when the
    // latency changes.
    os.updateOS();
    EXPECT_EQ (os.delayLines[1]->delay[0].load(), 3.0);
    os.enabled = false;
    // Switching off drops latency from 20 to 0, which differs, so the lines are rewritten to 0.
    os.updateOS();
    EXPECT_EQ (os.latency.load(), 0);
    EXPECT_EQ (os.delayLines[1]->delay[0].load(), 0.0);
}

TEST (M_OS, AlignmentLinesHoldJustTheLongestLatencyAnyModeReports)
{
    for (auto rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        M_OS os;
        prepared (os, rate, 2);
        // Starts from the own path's latency, because mode 0 can be chosen at any rate too.
        int longest = M_OS::ownPathLatency;

        for (auto& stage : os.oversamplers)
            longest = juce::jmax (longest, (int) stage->getLatencyInSamples());

        SCOPED_TRACE (rate);
        EXPECT_LT (longest, 100);

        // Each line is sized for the longest delay plus the current sample, e.g. a longest of 20
        // gives 21.
        for (auto& line : os.delayLines)
            EXPECT_EQ (line->bufferLength, longest + 1);
    }
}

TEST (M_OS, AnImpulseComesOutAtTheReportedLatency)
{
    struct Case
    {
        double rate;
        int mode;
    };
    const Case cases[] = { { 48000.0, 0 }, { 48000.0, 1 }, { 48000.0, 2 }, { 44100.0, 2 }, { 96000.0, 2 }, { 192000.0, 2 } };

    for (const auto& c : cases)
    {
        M_OS os;
        prepared (os, c.rate, c.mode);
        const auto latency = os.latency.load();
        // The fractional latency of the chosen path, against which the whole-sample report is
        // checked.
        const auto exact = c.mode == 0 ? 20.0 : os.oversamplers[(size_t) os.stageIndex.load()]->getLatencyInSamples();

        juce::AudioBuffer<double> buffer (2, 512);
        buffer.clear();
        // Opposite signs on the two channels. peakIndex compares magnitudes, so both channels must
        // still peak at the same place.
        buffer.setSample (0, 100, 1.0);
        buffer.setSample (1, 100, -1.0);

        int calls = 0;
        os.process (buffer, [&calls] (juce::dsp::AudioBlock<double>&) { ++calls; });

        SCOPED_TRACE (std::to_string (c.rate) + " Hz, mode " + std::to_string (c.mode));
        // One callback per processed block, here a single block of 512.
        EXPECT_EQ (calls, 1);

        // A latency half-way between two samples puts two equal peaks on either side.
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto peak = peakIndex (buffer, ch) - 100;

            // With less than half a sample of fraction the peak sits exactly at the reported
            // latency. Otherwise the energy splits and either neighbour may win.
            if (exact - latency < 0.5)
                EXPECT_EQ (peak, latency);
            else
                EXPECT_TRUE (peak == latency || peak == latency + 1) << peak;
        }
    }
}

TEST (M_OS, BlocksOfVaryingLengthMatchOneLongBlock)
{
    // The lengths add up to 1161. Both hosts are prepared for that total, so neither block
    // sequence triggers a fresh prepare.
    const std::vector<int> lengths { 512, 100, 37, 512 };
    const int total = 512 + 100 + 37 + 512;

    for (int mode : { 0, 1, 2 })
    {
        M_OS whole, pieces;
        prepared (whole, 48000.0, mode, true, (juce::uint32) total);
        prepared (pieces, 48000.0, mode, true, (juce::uint32) total);

        auto expected = testSignal (2, total);
        processInBlocks (whole, expected, { total });

        auto actual = testSignal (2, total);
        processInBlocks (pieces, actual, lengths);

        double worst = 0.0;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < total; ++i)
                worst = std::max (worst, std::abs (actual.getSample (ch, i) - expected.getSample (ch, i)));

        // Filter and delay state must carry over between calls so precisely that splitting changes
        // nothing beyond rounding.
        EXPECT_LT (worst, 1e-12) << "mode " << mode;
    }

    // Shorter blocks than prepared keep the alignment lines' history too.
    M_OS os;
    // Mode 0 at 48 kHz delays by 20. An impulse at 500 of a 512-sample block should leave the line
    // at 500 + 20 − 512 = 8 of the next block.
    prepared (os, 48000.0, 0);
    juce::AudioBuffer<double> dry (2, 512);
    dry.clear();
    dry.setSample (0, 500, 1.0);
    os.delayLines[1]->process (dry);
    juce::AudioBuffer<double> shorter (2, 37);
    shorter.clear();
    // A 37-sample block through the host in between, shorter than prepared, must not disturb the
    // line's stored history.
    os.process (shorter, [] (juce::dsp::AudioBlock<double>&) {});
    os.delayLines[1]->process (shorter);
    EXPECT_EQ (shorter.getSample (0, 8), 1.0);
}

TEST (M_OS, OwnPathHasUnityGainAtDcAndHandlesMono)
{
    M_OS os;
    prepared (os, 44100.0, 0, true, 256, 1);
    // With one channel only the first decimator is built; the second keeps length 0.
    EXPECT_EQ (os.ownOversampler->decimators[1].length, 0u);

    juce::AudioBuffer<double> buffer (1, 256);

    // Three blocks let the filters settle past their latency. Every call should see one channel of
    // 512 samples, twice the 256 given.
    for (int b = 0; b < 3; ++b)
    {
        testsignal::fill (buffer, [] (int, int) { return 0.25; });
        int seenChannels = 0, seenSamples = 0;
        os.process (buffer, [&] (juce::dsp::AudioBlock<double>& block) {
            seenChannels = (int) block.getNumChannels();
            seenSamples = (int) block.getNumSamples();
        });

        EXPECT_EQ (seenChannels, 1);
        EXPECT_EQ (seenSamples, 512);
    }

    // A constant 0.25 must come back within one part per million, i.e. unity gain at DC.
    for (int i = 0; i < 256; ++i)
        EXPECT_NEAR (buffer.getSample (0, i), 0.25, 0.25 * 1e-6);

    // A step comes out 20 samples late: its half-way point falls there.
    M_OS step;
    prepared (step, 44100.0, 0);
    juce::AudioBuffer<double> stepBuffer (2, 128);
    testsignal::fill (stepBuffer, [] (int, int i) { return i >= 40 ? 1.0 : 0.0; });
    step.process (stepBuffer, [] (juce::dsp::AudioBlock<double>&) {});
    // The step starts at 40 and the delay is 20, so its midpoint falls near 60: still under 0.5 at
    // 58 and past it at 61.
    EXPECT_LT (stepBuffer.getSample (0, 58), 0.5);
    EXPECT_GT (stepBuffer.getSample (0, 61), 0.5);
}

TEST (M_OS, UnknownModeNeverCallsTheCallbackAndLongerBlocksPrepareAgain)
{
    M_OS os;
    // Mode 5 matches no path. The callback must not run and the buffer must come back bit for bit.
    prepared (os, 48000.0, 5);
    auto buffer = testSignal (2, 256);
    const auto original = buffer;
    bool called = false;
    os.process (buffer, [&called] (juce::dsp::AudioBlock<double>&) { called = true; });
    EXPECT_FALSE (called);

    for (int i = 0; i < 256; ++i)
        EXPECT_EQ (buffer.getSample (1, i), original.getSample (1, i));

    for (int mode : { 0, 1, 2 })
    {
        M_OS host;
        // Prepared for 64 samples but fed 1000. process must prepare again for 1000, and the
        // callback must see at least twice that.
        prepared (host, 48000.0, mode, true, 64);
        auto longer = testSignal (2, 1000);
        size_t seen = 0;
        host.process (longer, [&seen] (juce::dsp::AudioBlock<double>& block) { seen = block.getNumSamples(); });
        EXPECT_EQ (host.spec.maximumBlockSize, 1000u);
        EXPECT_GE (seen, 2000u);
        EXPECT_TRUE (testsignal::allFinite (longer));
    }
}

TEST (M_OS, ANonFiniteBlockLeavesNoTraceOnceTheFiltersHaveFlushed)
{
    for (int mode : { 0, 1, 2 })
    {
        M_OS os;
        prepared (os, 48000.0, mode);
        juce::AudioBuffer<double> buffer (2, 512);
        // NaN on sample 7 of both channels and infinity on sample 9 of channel 1.
        testsignal::fill (buffer, [] (int ch, int i) { return i == 7 ? std::nan ("") : (ch == 1 && i == 9 ? HUGE_VAL : 0.1); });
        os.process (buffer, [] (juce::dsp::AudioBlock<double>&) {});

        // After three clean blocks the output must be finite again in every mode.
        for (int b = 0; b < 3; ++b)
        {
            buffer = testSignal (2, 512);
            os.process (buffer, [] (juce::dsp::AudioBlock<double>&) {});
        }

        EXPECT_TRUE (testsignal::allFinite (buffer)) << "mode " << mode;
    }
}

TEST (M_OS, ProcessesWithoutAllocatingOncePrepared)
{
    // Sanitizers replace the allocator, so the counter cannot be trusted there.
    if (! testutil::AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations are not counted under a sanitizer";

    for (int mode : { 0, 1, 2 })
    {
        M_OS os;
        prepared (os, 48000.0, mode);
        auto buffer = testSignal (2, 512);
        double gain = 0.5;

        juce::AudioBuffer<double> block (2, 0);
        // Counts only allocations made after preparation.
        testutil::AllocationCounter counter;

        // Includes blocks shorter than prepared. The callback scales the upsampled block, and an
        // alignment line also runs, so both sides of processing are covered.
        for (int length : { 512, 100, 37, 512 })
        {
            block.setDataToReferTo (buffer.getArrayOfWritePointers(), 2, 0, length);
            os.process (block, [&gain] (juce::dsp::AudioBlock<double>& up) { up.multiplyBy (gain); });
            os.delayLines[0]->process (block);
        }

        EXPECT_EQ (counter.count(), 0) << "mode " << mode;
    }
}

TEST (M_OS, CallbackGetsAsManyChannelsAsTheBufferInEveryMode)
{
    for (int mode : { 0, 1, 2 })
    {
        for (juce::uint32 channels : { 1u, 2u })
        {
            SCOPED_TRACE (::testing::Message() << "mode " << mode << ", " << channels << " channel(s)");
            M_OS os;
            prepared (os, 48000.0, mode, true, 256, channels);
            auto buffer = testSignal ((int) channels, 256);

            // A second block checks that the channel count holds after the first call too.
            for (int b = 0; b < 2; ++b)
            {
                int seen = -1;
                os.process (buffer, [&seen] (juce::dsp::AudioBlock<double>& block) { seen = (int) block.getNumChannels(); });
                EXPECT_EQ (seen, (int) channels);
            }
        }
    }
}

TEST (M_OS, APathTakenUpAgainStartsFromSilence)
{
    // Mode 2 at 48 kHz runs the 8x stage, mode 1 the 2x one; each keeps its own
    // filters, which must not bring back what they held when last left.
    for (auto [from, to] : { std::pair { 0, 1 }, { 1, 0 }, { 2, 1 }, { 1, 2 } })
    {
        SCOPED_TRACE (::testing::Message() << "mode " << from << " left for " << to);
        M_OS os;
        prepared (os, 48000.0, from);

        auto signal = testSignal (2, 512);
        os.process (signal, [] (juce::dsp::AudioBlock<double>&) {});

        os.mode = to;
        os.updateOS();
        juce::AudioBuffer<double> silence (2, 512);

        // Four silent blocks on the other path, so that path's own output cannot explain any
        // leftover.
        for (int b = 0; b < 4; ++b)
        {
            silence.clear();
            os.process (silence, [] (juce::dsp::AudioBlock<double>&) {});
        }

        os.mode = from;
        os.updateOS();
        silence.clear();
        // Back on the first path, a silent block must be exactly zero: no sample of the signal
        // heard before the switch may return.
        os.process (silence, [] (juce::dsp::AudioBlock<double>&) {});

        EXPECT_EQ (silence.getMagnitude (0, 512), 0.0);
    }
}

// Host automation and an edit may switch the same oversampler at once; each
// writes its setting and calls updateOS. Whatever the interleaving, the stage,
// the latency, the alignment lines and the path a block runs end as the
// settings finally stand.
TEST (M_OS, TwoThreadsSwitchingAtOnceLeaveTheStateOfTheLastSettings)
{
    M_OS reference;
    std::vector<std::pair<int, int>> expected; // stage and latency per mode, switched on

    for (int mode = 0; mode < 3; ++mode)
    {
        // Preparing the same host once per mode records the stage and latency each mode should end
        // with at 48 kHz when switched on.
        prepared (reference, 48000.0, mode);
        expected.emplace_back (reference.stageIndex.load(), reference.latency.load());
    }

    M_OS os;
    prepared (os, 48000.0, 1);

    // Each round the two threads are let go at the same moment, one switching
    // the oversampler on, the other changing its mode, so that their updates
    // overlap as often as the machine allows.
    std::atomic<int> released { -1 }, finished { -1 };
    constexpr int rounds = 20000;

    // Spins until round is released, switches the host on and calls updateOS, then publishes that
    // the round is done.
    std::thread switcher ([&] {
        for (int round = 0; round < rounds; ++round)
        {
            while (released.load() < round)
            {}

            os.enabled = true;
            os.updateOS();
            finished = round;
        }
    });

    for (int round = 0; round < rounds; ++round)
    {
        // The round first switches off under a different mode so the final state cannot simply be
        // left over. It then releases the other thread and sets lastMode while that thread is
        // switching on.
        const auto lastMode = round % 3;
        os.enabled = false;
        os.mode = (lastMode + 1) % 3;
        os.updateOS();

        released = round;
        os.mode = lastMode;
        os.updateOS();

        while (finished.load() < round)
        {}

        // Both threads have finished, so the settings now stand at enabled with lastMode, and
        // everything must match that mode's reference.
        const auto [stage, latency] = expected[(size_t) lastMode];
        const bool settled = os.stageIndex.load() == stage && os.latency.load() == latency && os.currentPath().mode == lastMode
                             && os.currentPath().stage == stage
                             && std::all_of (os.delayLines.begin(), os.delayLines.end(), [latency = latency] (auto& line) {
                                    return line->delay[0].load() == (double) latency;
                                });

        if (! settled)
        {
            // Releasing every remaining round lets the switcher run through without waiting, so
            // join cannot hang before the failure is reported.
            released = rounds;
            switcher.join();
            FAIL() << "round " << round << ", mode " << lastMode << ": stage " << os.stageIndex.load() << ", latency " << os.latency.load()
                   << ", path " << os.currentPath().mode << "/" << os.currentPath().stage << ", delay " << os.delayLines[0]->delay[0].load();
        }
    }

    switcher.join();
}
