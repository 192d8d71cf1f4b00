/*
 * Tests MLimiter, which runs a fixed first compressor stage and a second stage that takes the
 * limiter's threshold and release. The helpers set the public settings before prepare and run
 * whole buffers in place. The tests check the stage settings after prepare, that signals under the
 * threshold come out bit-identical over several blocks, that a hot burst stays within a small
 * margin of the ceiling, that each stage stops at its 50 dB range, and that the limiter recovers
 * from a NaN and then processes without allocating.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "support/AllocationCounter.h"
#include "SignalTestUtils.h"
#include "dsp/MLimiter.h"

namespace
{
    std::unique_ptr<MLimiter<double>> preparedLimiter (double thresholdDb, double releaseMs = 10.0, double rate = 44100.0)
    {
        auto owned = std::make_unique<MLimiter<double>>();
        auto& limiter = *owned;
        // The settings are set before prepare; the first test finds them on secondStage after it.
        limiter.thresholdDb = thresholdDb;
        limiter.releaseMs = releaseMs;
        limiter.prepare ({ rate, 512, 2 });
        return owned;
    }

    void run (MLimiter<double>& limiter, juce::AudioBuffer<double>& buffer)
    {
        juce::dsp::AudioBlock<double> block (buffer);
        limiter.process (juce::dsp::ProcessContextReplacing<double> (block));
    }

    double peakOf (const juce::AudioBuffer<double>& buffer)
    {
        // Takes the larger of the peaks of channels 0 and 1, so buffers must have two channels.
        return std::max (buffer.getMagnitude (0, 0, buffer.getNumSamples()), buffer.getMagnitude (1, 0, buffer.getNumSamples()));
    }
}

TEST (MLimiter, StagesTakeTheFixedAndTheLimiterSettings)
{
    const auto owned = preparedLimiter (-3.0, 50.0);
    auto& limiter = *owned;

    // The first stage keeps -1 dB and 4:1 whatever the limiter's threshold; the second takes the
    // limiter's threshold at 1000:1 with a hard knee.
    EXPECT_EQ (limiter.firstStage.thresholdDb, -1.0);
    EXPECT_EQ (limiter.firstStage.ratio, 4.0);
    EXPECT_DOUBLE_EQ (limiter.firstStage.ballistics.attackCoefficient, 0.9929015212007221);
    EXPECT_DOUBLE_EQ (limiter.firstStage.ballistics.releaseCoefficient, 0.9999287646087082);

    EXPECT_EQ (limiter.secondStage.thresholdDb, -3.0);
    EXPECT_EQ (limiter.secondStage.ratio, 1000.0);
    EXPECT_DOUBLE_EQ (limiter.secondStage.ballistics.attackCoefficient, 6.491605757615353e-07);
    EXPECT_EQ (limiter.secondStage.releaseMs, 50.0);
    EXPECT_EQ (limiter.secondStage.kneeDb, 0.0);
}

TEST (MLimiter, LeavesASignalBelowItsThresholdBitIdentical)
{
    const auto owned = preparedLimiter (-6.0);
    auto& limiter = *owned;

    for (int b = 0; b < 4; ++b)
    {
        juce::AudioBuffer<double> buffer (2, 512);
        // A sine at 0.999 of the -6 dB threshold, under both stages' thresholds, so every gain
        // must be exactly 1.
        const auto amplitude = std::pow (10.0, -6.0 / 20.0) * 0.999;
        testsignal::fill (buffer, [&] (int ch, int i) { return amplitude * std::sin (0.05 * (b * 512 + i) + ch); });
        const auto original = buffer;

        run (limiter, buffer);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), original.getSample (ch, i)) << "block " << b << " sample " << i;
    }

    EXPECT_EQ (limiter.getGainReductionDb(), 0.0f);
}

TEST (MLimiter, HoldsAHotBurstNearTheThreshold)
{
    for (double thresholdDb : { -1.0, -6.0 })
    {
        const auto owned = preparedLimiter (thresholdDb);
        auto& limiter = *owned;
        const auto ceiling = std::pow (10.0, thresholdDb / 20.0);
        double worst = 0.0, loudest = 0.0;

        for (int b = 0; b < 8; ++b)
        {
            juce::AudioBuffer<double> buffer (2, 512);
            testsignal::fill (buffer, [&] (int ch, int i) { return 4.0 * std::sin (0.07 * (b * 512 + i) + ch); }); // +12 dBFS
            run (limiter, buffer);
            // The worst peak includes the first block; the lower bound below uses only blocks 1 to
            // 7.
            worst = std::max (worst, peakOf (buffer));

            if (b > 0)
                loudest = std::max (loudest, peakOf (buffer));
        }

        SCOPED_TRACE (thresholdDb);
        // 1000:1 lets 13 dB over through as 0.013 dB.
        EXPECT_LE (20.0 * std::log10 (worst / ceiling), 0.02);
        // The limiter must not hold peaks more than 0.5 dB under the ceiling.
        EXPECT_GE (20.0 * std::log10 (loudest / ceiling), -0.5);
        EXPECT_GT (limiter.getGainReductionDb(), 10.0f);
    }

    // Each stage stops at 50 dB of reduction, however hot the input.
    const auto owned = preparedLimiter (-80.0);
    auto& limiter = *owned;
    juce::AudioBuffer<double> buffer (2, 512);
    // At 1000.0, about +60 dBFS, the input is far more than 50 dB over the -80 dB threshold.
    testsignal::fill (buffer, [] (int, int) { return 1000.0; });
    run (limiter, buffer);
    // The last gain is 10^(-50/20) as a float, the same range gain as a lone compressor's.
    EXPECT_EQ (limiter.secondStage.lastGain, (float) 0.0031622776601683794);
    EXPECT_LE (limiter.secondStage.gainReductionDb.getCurrentValue(), 50.0 + 1e-6);
}

TEST (MLimiter, RecoversFromNonFiniteInputAndProcessesWithoutAllocating)
{
    const auto owned = preparedLimiter (-1.0);
    auto& limiter = *owned;
    juce::AudioBuffer<double> buffer (2, 512);
    // A steady 0.1 with one NaN at sample 100, run before the counter exists, so only the blocks
    // after it are counted.
    testsignal::fill (buffer, [] (int, int i) { return i == 100 ? std::numeric_limits<double>::quiet_NaN() : 0.1; });
    run (limiter, buffer);

    testutil::AllocationCounter counter;

    // Views of 100 and 37 samples run over the same buffer, shorter than the prepared 512.
    for (int length : { 512, 100, 37, 512 })
    {
        // An amplitude of 3.0 is about 9.5 dB over full scale.
        testsignal::fill (buffer, [] (int ch, int i) { return 3.0 * std::sin (0.05 * i + ch); });
        juce::dsp::AudioBlock<double> block (buffer.getArrayOfWritePointers(), 2, (size_t) length);
        limiter.process (juce::dsp::ProcessContextReplacing<double> (block));
    }

    // The count is checked only where counting works; the counter is built either way.
    if (testutil::AllocationCounter::isAvailable())
    {
        EXPECT_EQ (counter.count(), 0);
    }

    EXPECT_TRUE (testsignal::allFinite (buffer));
    // Allows 0.02 dB over the -1 dB ceiling.
    EXPECT_LE (peakOf (buffer), std::pow (10.0, -0.98 / 20.0));
}
