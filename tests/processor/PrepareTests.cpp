/*
 * Checks what PluginProcessor::prepareToPlay sets up: ramp lengths of smoothers and peak meters at
 * a given rate, fixed settings of the output, dynamic EQ and hiss stages, and the RMS window
 * length chosen from the block size. It also checks what happens when preparing twice or with an
 * unusable rate or block size. Internal objects are reached through PluginProcessorSeam.
 * rampLength and fallLength measure ramps by stepping a smoother until it arrives. Parameters are
 * set before preparing, so the tests can see prepareToPlay apply them over its start values.
 */
#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorSeam.h"
#include "support/StateTestSupport.h"

namespace
{
    using statetest::stateOf;

    // Steps a smoother takes to reach a new target, found by stepping it.
    int rampLength (SharedSmoothedValue& value)
    {
        value.skip (0); // takes over any target the routing handed it
        // Restarting from 0 with a target of 1 measures the full ramp, whatever value the smoother
        // held before.
        value.setCurrentAndTargetValue (0.0);
        value.setTargetValue (1.0);
        int steps = 0;

        // Exact equality ends the count only once the ramp lands on its target; the cap of
        // 10,000,000 ends the loop if it never does.
        while (value.getCurrentValue() != 1.0 && steps < 10000000)
        {
            value.skip (1);
            ++steps;
        }

        return steps;
    }

    // Steps a peak level takes to fall from a reading to the floor, found by
    // letting it fall; the level rests on the floor afterwards.
    int fallLength (MeterPeakLevel& level)
    {
        // A reading of 0 and then one of -100 starts a fall from 0; the tests expect the level to
        // come to rest at -60, not at -100.
        level.pushReading (0.0f);
        level.pushReading (-100.0f);
        int steps = 0;

        while (level.isSmoothing() && steps < 10000000)
        {
            level.skip (1);
            ++steps;
        }

        return steps;
    }
}

TEST (Prepare, RampsFollowTheSampleRate)
{
    PluginProcessor p;
    p.prepareToPlay (44100.0, 512);

    for (auto* levels : { &p.inputPeakLevels, &p.outputPeakLevels })
        for (auto& level : *levels)
        {
            EXPECT_EQ (level.getCurrentValue(), -60.0);
            EXPECT_FALSE (level.isSmoothing());
            // 176400 steps at 44100 is 4 seconds of fall, from 0 down to the -60 floor.
            EXPECT_EQ (fallLength (level), 176400);
            EXPECT_EQ (level.getCurrentValue(), -60.0);
        }

    // 22050 and 4410 steps at 44100 are 0.5 and 0.1 seconds.
    EXPECT_EQ (rampLength (p.outputGrSmoother), 22050);
    EXPECT_EQ (rampLength (PluginProcessorSeam::biasSmoother (p)), 4410);

    auto& clipperReadout = PluginProcessorSeam::outputClipper (p)->gainReductionDb;
    EXPECT_EQ (clipperReadout.getCurrentValue(), 0.0);
    clipperReadout.setTargetValue (1.0);
    // The clipper read-out reaches its target on exactly the 30869th step and not before.
    clipperReadout.skip (30868);
    EXPECT_LT (clipperReadout.getCurrentValue(), 1.0);
    clipperReadout.skip (1);
    EXPECT_EQ (clipperReadout.getCurrentValue(), 1.0);
}

TEST (Prepare, FixedSettingsOfTheOutputStagesAndTheHissLayer)
{
    PluginProcessor p;
    // Set before prepareToPlay, so the limiter and clipper checks below can show the parameter
    // winning over the start values.
    p.apvts.getParameter (pBWLimiterThrSldr)->setValueNotifyingHost (p.apvts.getParameter (pBWLimiterThrSldr)->convertTo0to1 (-4.0f));
    p.prepareToPlay (44100.0, 512);

    EXPECT_FLOAT_EQ (PluginProcessorSeam::outputLowPass (p).frequency[0].load(), 31100.0f);
    EXPECT_FLOAT_EQ (PluginProcessorSeam::outputLowPass (p).q[1].load(), 0.707f);
    // Compared with the float -91.9 widened to double, which differs from the double literal
    // -91.9.
    EXPECT_DOUBLE_EQ (PluginProcessorSeam::hissLevelDb (p), (double) -91.9f);
    EXPECT_FLOAT_EQ ((float) PluginProcessorSeam::hissSaturator (p)->volumeSmoother[0].getTargetValue(), 0.04f);
    EXPECT_FLOAT_EQ (PluginProcessorSeam::hissFilter (p)->frequency[0].load(), 60.0f);

    // The replay puts the parameters over the fixed start values.
    EXPECT_DOUBLE_EQ (PluginProcessorSeam::outputLimiter (p)->secondStage.thresholdDb, -4.0);
    // A release of 4 and a knee of 0 are the table defaults of Limiter Rls and CLP Knee, while the
    // clipper ceiling takes the -4 limiter threshold.
    EXPECT_DOUBLE_EQ (PluginProcessorSeam::outputLimiter (p)->secondStage.releaseMs, 4.0);
    EXPECT_DOUBLE_EQ (PluginProcessorSeam::outputClipper (p)->ceilingDb, -4.0);
    EXPECT_DOUBLE_EQ (PluginProcessorSeam::outputClipper (p)->kneeDb, 0.0);

    EXPECT_FLOAT_EQ (PluginProcessorSeam::lowDynamicEq (p).params[R33::peakFrequency].load(), 130.155f);
    EXPECT_FLOAT_EQ (PluginProcessorSeam::lowDynamicEq (p).params[R33::detectorLowPass].load(), 320.31f);
    EXPECT_FLOAT_EQ (PluginProcessorSeam::highDynamicEq (p).params[R33::peakQ].load(), 10.0f);
    EXPECT_FLOAT_EQ (PluginProcessorSeam::highDynamicEq (p).params[R33::gainDirection].load(), 1.0f);
    EXPECT_FLOAT_EQ (PluginProcessorSeam::highDynamicEq (p).params[R33::detectorAttack].load(), 24.1f);
    EXPECT_FLOAT_EQ (PluginProcessorSeam::highDynamicEq (p).params[R33::detectorRelease].load(), 5.3f);
    EXPECT_FLOAT_EQ (PluginProcessorSeam::highDynamicEq (p).params[R33::detectorThreshold].load(), -16.180339f);
    EXPECT_EQ (PluginProcessorSeam::highDynamicEq (p).params[R33::detectorRatio].load(), 0.0f) << "no parameter gives the high band a ratio";
}

TEST (Prepare, WindowLengthFollowsTheBlockSize)
{
    // Smaller blocks get longer windows, from 8 for a block of 1 down to 1 from 2048 upward. A
    // block of 0 and one of 65536 both get 16.
    const std::pair<int, int> cases[] = {
        { 0, 16 },
        { 1, 8 },
        { 2, 6 },
        { 4, 6 },
        { 8, 5 },
        { 16, 4 },
        { 32, 4 },
        { 64, 3 },
        { 128, 3 },
        { 256, 2 },
        { 512, 2 },
        { 1024, 2 },
        { 2048, 1 },
        { 4096, 1 },
        { 32768, 1 },
        { 65536, 16 },
    };

    for (const auto& [blockSize, length] : cases)
        EXPECT_EQ (PluginProcessorSeam::rmsWindowLengthFor (blockSize), length) << blockSize;

    PluginProcessor p;
    p.prepareToPlay (44100.0, 64);
    // A block of 64 gives a length of 3, and every window must be sized to it and filled with
    // zeros.
    EXPECT_EQ (PluginProcessorSeam::rmsWindowLength (p), 3);

    for (auto& window : PluginProcessorSeam::rmsWindows (p))
    {
        ASSERT_EQ (window.size(), 3);
        for (auto value : window)
            EXPECT_EQ (value, 0.0f);
    }
}

TEST (Prepare, BiasSmootherStartsAtTheBiasValueWithoutARamp)
{
    PluginProcessor p;
    auto* bias = p.apvts.getParameter (pBiasSldr);
    // Set to -6 before preparing. The smoother must start there rather than ramp towards it, and
    // still read -6 after 512 steps.
    bias->setValueNotifyingHost (bias->convertTo0to1 (-6.0f));
    p.prepareToPlay (44100.0, 512);

    EXPECT_DOUBLE_EQ (PluginProcessorSeam::biasSmoother (p).getCurrentValue(), -6.0);
    EXPECT_DOUBLE_EQ (PluginProcessorSeam::biasSmoother (p).skip (512), -6.0);
}

TEST (Prepare, PreparingTwiceEqualsPreparingOnce)
{
    PluginProcessor once, twice;

    for (auto* p : { &once, &twice })
        for (const auto& id : { pOSBtn, pLookAheadBtn, pSoulBtn })
            p->apvts.getParameter (id)->setValueNotifyingHost (1.0f);

    // Both processors have the same switches on, so they differ only in being prepared once or
    // twice.
    once.prepareToPlay (48000.0, 256);
    twice.prepareToPlay (48000.0, 256);
    twice.prepareToPlay (48000.0, 256);

    // Saved state, latency and RMS windows must match between the two, and the latency must exceed
    // 96 samples with these switches on.
    EXPECT_EQ (stateOf (once), stateOf (twice));
    EXPECT_EQ (once.getLatencySamples(), twice.getLatencySamples());
    EXPECT_GT (once.getLatencySamples(), 96);
    EXPECT_EQ (PluginProcessorSeam::rmsWindowLength (once), PluginProcessorSeam::rmsWindowLength (twice));
    EXPECT_EQ (PluginProcessorSeam::rmsWindows (once)[0].size(), PluginProcessorSeam::rmsWindows (twice)[0].size());
}

TEST (Prepare, UnusableRateOrBlockSizeLeavesAUsableProcessor)
{
    // A zero, negative or NaN rate, or a block of 0, must still leave a positive rate and a block
    // of at least 1 in the spec. The meters must sit at their -60 floor and the GR smoother must
    // hold a finite value.
    for (const auto& [rate, block] : { std::pair<double, int> { 0.0, 512 }, { -48000.0, 512 }, { std::numeric_limits<double>::quiet_NaN(), 512 }, { 44100.0, 0 } })
    {
        SCOPED_TRACE (::testing::Message() << rate << " / " << block);
        PluginProcessor p;
        p.prepareToPlay (rate, block);

        EXPECT_GT (PluginProcessorSeam::processSpec (p).sampleRate, 0.0);
        EXPECT_GE (PluginProcessorSeam::processSpec (p).maximumBlockSize, 1u);
        // The window length comes from the block size as given: 512 gives 2, as in the table
        // above, and 0 gives 16.
        EXPECT_EQ (PluginProcessorSeam::rmsWindowLength (p), block > 0 ? 2 : 16);
        EXPECT_TRUE (std::isfinite (p.outputGrSmoother.getCurrentValue()));
        EXPECT_EQ (p.inputPeakLevels[0].getCurrentValue(), -60.0);
    }
}
