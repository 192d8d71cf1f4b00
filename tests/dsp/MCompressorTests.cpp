#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "support/AllocationCounter.h"
#include "support/PinnedEngineKernels.h"
#include "SignalTestUtils.h"
#include "dsp/MCompressor.h"

namespace
{
    // A compressor whose follower is instantaneous, so the level is |x|.
    std::unique_ptr<MCompressor<double>> instantCompressor (double thresholdDb, double ratio, double kneeDb)
    {
        auto owned = std::make_unique<MCompressor<double>> ("noID");
        auto& comp = *owned;
        comp.prepare ({ 48000.0, 512, 1 });
        comp.setThreshold (thresholdDb);
        comp.setRatio (ratio);
        comp.setKnee (kneeDb);
        comp.setAttack (0.0);
        comp.setRelease (0.0);
        return owned;
    }

    double gainAtLevel (double levelDb, double thresholdDb, double ratio, double kneeDb)
    {
        const auto owned = instantCompressor (thresholdDb, ratio, kneeDb);
        auto& comp = *owned;
        return comp.processSampleAndGetGain (0, std::pow (10.0, levelDb / 20.0));
    }
}

TEST (MCompressor, GainComputerFollowsKneeRatioAndRange)
{
    struct Case
    {
        double levelDb, thresholdDb, ratio, kneeDb, expectedDb;
    };
    const Case cases[] = {
        { -10.0, -10.0, 4.0, 0.0, 0.0 }, // at a hard threshold: unity
        { -9.0, -10.0, 4.0, 0.0, -0.75 }, // 1 dB over at 4:1
        { -13.0, -10.0, 4.0, 6.0, 0.0 }, // at the knee's lower edge
        { -10.0, -10.0, 4.0, 6.0, -0.5625 }, // in the middle of a 6 dB knee
        { -7.0, -10.0, 4.0, 6.0, -2.25 }, // the knee meets the straight line
        { -4.0, -10.0, 4.0, 6.0, -4.5 },
        { 10.0, -10.0, 1.0, 0.0, 0.0 }, // 1:1 never compresses
        { 0.0, -10.0, 2.0, 0.0, -5.0 },
        { 0.0, -40.0, 100.0, 0.0, -39.6 }, // within the 50 dB range
        { -200.0, -10.0, 4.0, 0.0, 0.0 }, // levels floor at -100 dB
    };

    for (const auto& c : cases)
    {
        const auto gain = gainAtLevel (c.levelDb, c.thresholdDb, c.ratio, c.kneeDb);
        EXPECT_NEAR (20.0 * std::log10 (gain), c.expectedDb, 2e-4)
            << c.levelDb << " dB into " << c.thresholdDb << " dB, " << c.ratio << ":1, knee " << c.kneeDb;

        if (c.expectedDb == 0.0)
        {
            EXPECT_EQ (gain, 1.0);
        }
    }
}

TEST (MCompressor, ReductionsBeyondFiftyDecibelsHoldAtTheRangeInSinglePrecision)
{
    // The range gain is stored as a float before it is returned, so a 1000:1
    // stage 60 dB over its threshold gives 10^(-50/20) only to single
    // precision, not the exact double 0.0031622776601683794.
    const auto rangeGain = (double) (float) 0.0031622776601683794;

    const auto owned = instantCompressor (-60.0, 1000.0, 0.0);
    auto& comp = *owned;
    EXPECT_EQ (comp.processSampleAndGetGain (0, 1.0), rangeGain);
    EXPECT_EQ (comp.lastGain, (float) 0.0031622776601683794);
    EXPECT_EQ (gainAtLevel (100.0, -20.0, 1000.0, 0.0), rangeGain);
    EXPECT_GT (gainAtLevel (40.0, 0.0, 1000.0, 0.0), rangeGain); // 39.96 dB: still inside the range
}

TEST (MCompressor, PreparationSetsLookAheadRingsDelayLinesAndReadoutRamp)
{
    struct Case
    {
        double rate;
        int lookAhead;
    };
    const Case cases[] = { { 44100.0, 88 }, { 48000.0, 96 }, { 96000.0, 192 } };

    for (const auto& c : cases)
    {
        MCompressor<double> comp ("processor1");
        comp.prepare ({ c.rate, 256, 2 });

        SCOPED_TRACE (c.rate);
        EXPECT_EQ (comp.lookAheadSamples, c.lookAhead);
        EXPECT_EQ (comp.lookAheadBuffer.getNumChannels(), 2);
        EXPECT_EQ (comp.lookAheadBuffer.getNumSamples(), c.lookAhead + 256);
        EXPECT_EQ (comp.gainDelayBuffer.getNumSamples(), c.lookAhead + 256);
        EXPECT_FALSE (comp.lookAheadDelay1.bypassed.load());

        for (auto* line : { &comp.lookAheadDelay1, &comp.lookAheadDelay2 })
        {
            juce::AudioBuffer<double> impulse (2, 256);
            impulse.clear();
            impulse.setSample (1, 0, 1.0);
            line->process (impulse);
            EXPECT_EQ (impulse.getSample (1, (int) (0.002 * c.rate)), 1.0);
        }

        // The readout falls over floor(0.01 * rate) samples.
        comp.gainReductionDb.setCurrentAndTargetValue (10.0);
        comp.gainReductionDb.setTargetValue (0.0);
        comp.gainReductionDb.skip ((int) std::floor (0.01 * c.rate) - 1);
        EXPECT_GT (comp.gainReductionDb.getCurrentValue(), 0.0);
        comp.gainReductionDb.skip (1);
        EXPECT_EQ (comp.gainReductionDb.getCurrentValue(), 0.0);
    }
}

TEST (MCompressor, BlockReadoutRisesAtOnceAndFallsLinearly)
{
    MCompressor<double> comp ("noID");
    comp.prepare ({ 48000.0, 512, 2 });
    comp.setThreshold (-20.0);
    comp.setRatio (4.0);

    juce::AudioBuffer<double> loud (2, 512);
    testsignal::fill (loud, [] (int, int) { return 1.0; });
    juce::dsp::AudioBlock<double> loudBlock (loud);
    comp.process (juce::dsp::ProcessContextReplacing<double> (loudBlock));

    const auto peak = comp.gainReductionDb.getCurrentValue();
    EXPECT_NEAR (peak, 15.0, 0.01);
    EXPECT_FALSE (comp.gainReductionDb.isSmoothing());
    EXPECT_NEAR (loud.getSample (1, 511), std::pow (10.0, -15.0 / 20.0), 1e-3);

    // Silence: the follower releases slowly, so the block's largest reduction
    // is still large; the readout glides toward it rather than jumping.
    juce::AudioBuffer<double> silence (2, 480);
    silence.clear();
    juce::dsp::AudioBlock<double> silentBlock (silence);
    comp.process (juce::dsp::ProcessContextReplacing<double> (silentBlock));
    EXPECT_LT (comp.gainReductionDb.getCurrentValue(), peak + 1e-12);

    // An empty block re-targets the readout to 0, falling over 480 steps.
    juce::dsp::AudioBlock<double> empty (silence.getArrayOfWritePointers(), 2, 0);
    comp.process (juce::dsp::ProcessContextReplacing<double> (empty));
    const auto start = comp.gainReductionDb.getCurrentValue();
    EXPECT_EQ (comp.gainReductionDb.getTargetValue(), 0.0);
    comp.gainReductionDb.skip (240);
    EXPECT_NEAR (comp.gainReductionDb.getCurrentValue(), start / 2.0, 1e-9);

    // A bypassed context leaves everything alone.
    juce::AudioBuffer<double> bypassed (2, 64);
    testsignal::fill (bypassed, [] (int, int) { return 1.0; });
    juce::dsp::AudioBlock<double> bypassedBlock (bypassed);
    juce::dsp::ProcessContextReplacing<double> context (bypassedBlock);
    context.isBypassed = true;
    comp.process (context);
    EXPECT_EQ (bypassed.getSample (0, 63), 1.0);
}

TEST (MCompressor, SilenceGivesUnityGainAndAZeroReadout)
{
    MCompressor<double> comp ("noID");
    comp.prepare ({ 44100.0, 512, 2 });
    comp.setThreshold (-30.0);
    comp.setRatio (8.0);

    juce::AudioBuffer<double> silence (2, 512);
    silence.clear();

    for (int b = 0; b < 2; ++b)
    {
        juce::dsp::AudioBlock<double> block (silence);
        comp.process (juce::dsp::ProcessContextReplacing<double> (block));
    }

    EXPECT_EQ (comp.lastGain, 1.0f);
    EXPECT_EQ (comp.gainReductionDb.getCurrentValue(), 0.0);
}

TEST (MCompressor, RecoversFromNonFiniteInputAndProcessesWithoutAllocating)
{
    MCompressor<double> comp ("noID");
    comp.prepare ({ 48000.0, 512, 2 });
    comp.setThreshold (-20.0);
    comp.setRatio (10.0);
    comp.setAttack (0.1);

    juce::AudioBuffer<double> buffer (2, 512);
    testsignal::fill (buffer, [] (int, int i) { return i == 5 ? std::numeric_limits<double>::infinity()
                                                              : (i == 9 ? std::numeric_limits<double>::quiet_NaN() : 0.0); });

    const bool countAllocations = testutil::AllocationCounter::isAvailable();
    testutil::AllocationCounter counter;

    juce::dsp::AudioBlock<double> bad (buffer);
    comp.process (juce::dsp::ProcessContextReplacing<double> (bad));

    EXPECT_EQ (comp.ballistics.envelope[0], 0.0);
    EXPECT_TRUE (std::isfinite (comp.gainReductionDb.getCurrentValue()));

    for (int length : { 512, 100, 37, 512 })
    {
        testsignal::fill (buffer, [] (int, int) { return 1.0; });
        juce::dsp::AudioBlock<double> block (buffer.getArrayOfWritePointers(), 2, (size_t) length);
        comp.process (juce::dsp::ProcessContextReplacing<double> (block));
    }

    if (countAllocations)
    {
        EXPECT_EQ (counter.count(), 0);
    }

    // Still compressing: 20 dB over at 10:1 is 18 dB of reduction.
    EXPECT_NEAR (20.0 * std::log10 (buffer.getSample (0, 511)), -18.0, 0.05);
}

TEST (MCompressor, BlockGainsAndLevelsMatchSampleBySampleGains)
{
    // Quiet stretches, the knee, steady compression, the 50 dB range and a
    // NaN, over runs that end inside and exactly at the block's inner runs;
    // a pair's block of one run both with both channels loud and with one
    // quiet throughout.
    struct Case
    {
        int channels, length;
        double thresholdDb, ratio, kneeDb;
        double lastChannelScale = 1.0;
    };
    const Case cases[] = {
        { 2, 512, -20.0, 4.0, 6.0 },
        { 1, 130, -30.0, 1000.0, 0.0 },
        { 3, 64, -10.0, 2.0, 12.0 },
        { 9, 70, -20.0, 8.0, 3.0 },
        { 2, 16, -20.0, 4.0, 6.0 },
        { 2, 45, -30.0, 1000.0, 0.0 },
        { 2, 64, -20.0, 8.0, 3.0, 1.0e-4 },
    };

    for (const auto* kernels : { &EngineKernels::vector(), &EngineKernels::scalar() })
        for (const auto& c : cases)
        {
            testsupport::ScopedEngineKernels chosen (*kernels);
            auto make = [&c] {
                auto comp = std::make_unique<MCompressor<double>> ("noID");
                comp->prepare ({ 48000.0, 512, (juce::uint32) c.channels });
                comp->setThreshold (c.thresholdDb);
                comp->setRatio (c.ratio);
                comp->setKnee (c.kneeDb);
                comp->setAttack (0.5);
                comp->setRelease (20.0);
                return comp;
            };
            const auto bySample = make();
            const auto byBlock = make();

            juce::AudioBuffer<double> detector (c.channels, c.length), gains (c.channels, c.length);
            juce::AudioBuffer<float> levels (c.channels, c.length);
            testsignal::fill (detector, [&c] (int ch, int i) {
                const auto scale = ch == c.channels - 1 ? c.lastChannelScale : 1.0;
                return i == 41 ? std::numeric_limits<double>::quiet_NaN()
                               : scale * 3.0 * std::sin (0.01 * i * i + ch) * std::sin (0.02 * i);
            });

            byBlock->gainsForBlock (detector.getArrayOfReadPointers(), gains.getArrayOfWritePointers(),
                                    levels.getArrayOfWritePointers(), c.channels, c.length);

            for (int i = 0; i < c.length; ++i)
                for (int ch = 0; ch < c.channels; ++ch)
                {
                    const auto expected = bySample->processSampleAndGetGain (ch, detector.getSample (ch, i));
                    ASSERT_EQ (gains.getSample (ch, i), expected) << c.channels << " channels, sample " << i << ", channel " << ch;
                    // The level comes from the gain change, not from the gain: the
                    // two agree far below what a meter shows.
                    ASSERT_NEAR (levels.getSample (ch, i), MCompressor<double>::levelOfGain (bySample->lastGain), 1.0e-4)
                        << c.channels << " channels, sample " << i << ", channel " << ch;
                }

            EXPECT_EQ (byBlock->lastGain, bySample->lastGain);
        }
}

TEST (MCompressor, TracedLevelsGiveAnotherLawTheGainsOfItsOwnFollowers)
{
    // A second compressor with the same followers but its own threshold and
    // ratio, fed the first one's trace, gives what its own followers would.
    // At 48 samples the block is one run below the tracing compressor's
    // quiet level throughout.
    for (const int channels : { 1, 2 })
        for (const int length : { 300, 48 })
        {
            auto make = [channels] (double thresholdDb, double ratio) {
                auto comp = std::make_unique<MCompressor<double>> ("noID");
                comp->prepare ({ 48000.0, 512, (juce::uint32) channels });
                comp->setThreshold (thresholdDb);
                comp->setRatio (ratio);
                comp->setAttack (0.5);
                comp->setRelease (20.0);
                return comp;
            };
            const auto tracing = make (-20.0, 4.0);
            const auto taking = make (-35.0, 1.001);
            const auto alone = make (-35.0, 1.001);
            const auto metering = make (-35.0, 1.001);
            ASSERT_TRUE (taking->followsLike (*tracing));

            juce::AudioBuffer<double> detector (channels, length), traced (channels, length), taken (channels, length),
                own (channels, length), levels (2, length), decibels (2, length);
            juce::AudioBuffer<float> takenLevels (channels, length), ownLevels (channels, length);
            // The first run lies below the tracing compressor's quiet level but
            // above the others' threshold: its levels in dB, which the tracing
            // compressor does not take, the others take themselves, never from
            // what the trace held before.
            testsignal::fill (detector, [] (int ch, int i) {
                return (i < 64 ? 0.06 : 2.0) * std::sin (0.013 * i * i + ch) * std::sin (0.01 * i + 0.5);
            });
            decibels.clear();

            // The metering compressor's readout falls along its ramp, which the
            // metering steps over the block as stepReadout would.
            for (auto* readout : { metering.get(), alone.get() })
            {
                readout->updateReadout (12.0);
                readout->updateReadout (3.0);
            }

            const MCompressor<double>::FollowerTrace trace { levels.getArrayOfWritePointers(), decibels.getArrayOfWritePointers() };
            tracing->gainsForBlockTraced (detector.getArrayOfReadPointers(), traced.getArrayOfWritePointers(), nullptr,
                                          channels, length, trace);
            taking->gainsFromTrace (trace, taken.getArrayOfWritePointers(), takenLevels.getArrayOfWritePointers(), channels, length);
            const auto reading = metering->levelsFromTrace (trace, channels, length);
            alone->gainsForBlock (detector.getArrayOfReadPointers(), own.getArrayOfWritePointers(),
                                  ownLevels.getArrayOfWritePointers(), channels, length);

            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < length; ++i)
                {
                    ASSERT_EQ (taken.getSample (ch, i), own.getSample (ch, i)) << channels << " channels, sample " << i;
                    ASSERT_EQ (takenLevels.getSample (ch, i), ownLevels.getSample (ch, i)) << channels << " channels, sample " << i;
                }

            EXPECT_EQ (taking->lastGain, alone->lastGain);
            EXPECT_FALSE (taking->followsLike (*tracing)) << "only the compressor that followed has moved on";

            // Metering alone: the sums of the same levels in the same order, and
            // the extreme gains as a readout takes them (a gain of 1 among them),
            // without the gains themselves.
            double lowest = 1.0, highest = 1.0;

            for (int ch = 0; ch < channels; ++ch)
            {
                double sum = 0.0;

                for (int i = 0; i < length; ++i)
                {
                    sum += (double) takenLevels.getSample (ch, i);
                    lowest = std::min (lowest, taken.getSample (ch, i));
                    highest = std::max (highest, taken.getSample (ch, i));
                }

                EXPECT_EQ (reading.levelSums[ch], sum) << channels << " channels, channel " << ch;
            }

            ASSERT_LT (lowest, 1.0);
            ASSERT_TRUE (reading.extremes.any);
            EXPECT_EQ (std::min (1.0, reading.extremes.lowest), lowest);
            EXPECT_EQ (std::max (1.0, reading.extremes.highest), highest);
            EXPECT_EQ (metering->lastGain, alone->lastGain);

            alone->stepReadout (length);
            EXPECT_EQ (metering->gainReductionDb.getCurrentValue(), alone->gainReductionDb.getCurrentValue());
            EXPECT_NE (metering->gainReductionDb.getCurrentValue(), 12.0) << "the ramp moved";
        }
}

TEST (MCompressor, CompressingABlockMatchesCompressingSampleBySample)
{
    // Up to two channels run in inner runs of 64; the samples and the readout
    // are those of the gain of each sample applied in turn.
    for (const auto* kernels : { &EngineKernels::vector(), &EngineKernels::scalar() })
        for (const int channels : { 1, 2, 3 })
            for (const int length : { 1, 64, 129 })
            {
                testsupport::ScopedEngineKernels chosen (*kernels);
                auto make = [channels] {
                    auto comp = std::make_unique<MCompressor<double>> ("noID");
                    comp->prepare ({ 48000.0, 512, (juce::uint32) channels });
                    comp->setThreshold (-12.0);
                    comp->setRatio (1000.0);
                    comp->setAttack (0.001);
                    comp->setRelease (10.0);
                    return comp;
                };
                const auto byBlock = make();
                const auto bySample = make();

                juce::AudioBuffer<double> buffer (channels, length);
                testsignal::fill (buffer, [] (int ch, int i) { return 1.5 * std::sin (0.05 * i + ch) * std::sin (0.003 * i * i); });
                auto expected = buffer;

                juce::dsp::AudioBlock<double> block (buffer);
                byBlock->process (juce::dsp::ProcessContextReplacing<double> (block));

                double largest = 0.0;

                for (int i = 0; i < length; ++i)
                    for (int ch = 0; ch < channels; ++ch)
                    {
                        const auto x = expected.getSample (ch, i);
                        const auto gain = bySample->processSampleAndGetGain (ch, x);
                        expected.setSample (ch, i, x * gain);

                        if (gain != 1.0)
                            largest = std::max (largest, std::abs (20.0 * std::log10 (gain)));
                    }

                for (int ch = 0; ch < channels; ++ch)
                    for (int i = 0; i < length; ++i)
                        ASSERT_EQ (buffer.getSample (ch, i), expected.getSample (ch, i)) << channels << " channels, length " << length;

                EXPECT_EQ (byBlock->gainReductionDb.getTargetValue(), largest);
                EXPECT_EQ (byBlock->lastGain, bySample->lastGain);
            }
}
