#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"

namespace
{
    // Steps a smoother takes to reach a new target, found by stepping it.
    int rampLength (SharedSmoothedValue& value)
    {
        value.skip (0); // takes over any target the routing handed it
        value.setCurrentAndTargetValue (0.0);
        value.setTargetValue (1.0);
        int steps = 0;

        while (value.getCurrentValue() != 1.0 && steps < 10000000)
        {
            value.skip (1);
            ++steps;
        }

        return steps;
    }

    juce::MemoryBlock stateOf (PluginProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }
}

TEST (Prepare, RampsFollowTheSampleRate)
{
    PluginProcessor p;
    p.prepareToPlay (44100.0, 512);

    for (auto* levels : { &p.inputPeakLevels, &p.outputPeakLevels })
        for (auto& level : *levels)
        {
            EXPECT_EQ (level.getRampSteps(), 176400);
            EXPECT_EQ (level.getCurrentValue(), -60.0);
            EXPECT_FALSE (level.isSmoothing());
        }

    EXPECT_EQ (rampLength (p.outputGrSmoother), 22050);
    EXPECT_EQ (rampLength (p.biasSmoother), 4410);

    auto& clipperReadout = p.outputClipper->gainReductionDb;
    EXPECT_EQ (clipperReadout.getCurrentValue(), 0.0);
    clipperReadout.setTargetValue (1.0);
    clipperReadout.skip (30868);
    EXPECT_LT (clipperReadout.getCurrentValue(), 1.0);
    clipperReadout.skip (1);
    EXPECT_EQ (clipperReadout.getCurrentValue(), 1.0);
}

TEST (Prepare, FixedSettingsOfTheOutputStagesAndTheHissLayer)
{
    PluginProcessor p;
    p.apvts.getParameter (pBWLimiterThrSldr)->setValueNotifyingHost (p.apvts.getParameter (pBWLimiterThrSldr)->convertTo0to1 (-4.0f));
    p.prepareToPlay (44100.0, 512);

    EXPECT_FLOAT_EQ (p.outputLowPass.frequency[0].load(), 31100.0f);
    EXPECT_FLOAT_EQ (p.outputLowPass.q[1].load(), 0.707f);
    EXPECT_DOUBLE_EQ (p.hissLevelDb, (double) -91.9f);
    EXPECT_FLOAT_EQ ((float) p.hissSaturator->volumeSmoother[0].getTargetValue(), 0.04f);
    EXPECT_FLOAT_EQ (p.hissFilter->frequency[0].load(), 60.0f);

    // The replay puts the parameters over the fixed start values.
    EXPECT_DOUBLE_EQ (p.outputLimiter->secondStage.thresholdDb, -4.0);
    EXPECT_DOUBLE_EQ (p.outputLimiter->secondStage.releaseMs, 4.0);
    EXPECT_DOUBLE_EQ (p.outputClipper->ceilingDb, -4.0);
    EXPECT_DOUBLE_EQ (p.outputClipper->kneeDb, 0.0);

    EXPECT_FLOAT_EQ (p.lowDynamicEq.params[R33::peakFrequency].load(), 130.155f);
    EXPECT_FLOAT_EQ (p.lowDynamicEq.params[R33::detectorLowPass].load(), 320.31f);
    EXPECT_FLOAT_EQ (p.highDynamicEq.params[R33::peakQ].load(), 10.0f);
    EXPECT_FLOAT_EQ (p.highDynamicEq.params[R33::gainDirection].load(), 1.0f);
    EXPECT_FLOAT_EQ (p.highDynamicEq.params[R33::detectorAttack].load(), 24.1f);
    EXPECT_FLOAT_EQ (p.highDynamicEq.params[R33::detectorRelease].load(), 5.3f);
    EXPECT_FLOAT_EQ (p.highDynamicEq.params[R33::detectorThreshold].load(), -16.180339f);
    EXPECT_EQ (p.highDynamicEq.params[R33::detectorRatio].load(), 0.0f) << "no parameter gives the high band a ratio";
}

TEST (Prepare, WindowLengthFollowsTheBlockSize)
{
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
        EXPECT_EQ (PluginProcessor::rmsWindowLengthFor (blockSize), length) << blockSize;

    PluginProcessor p;
    p.prepareToPlay (44100.0, 64);
    EXPECT_EQ (p.rmsWindowLength, 3);

    for (auto& window : p.rmsWindows)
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
    bias->setValueNotifyingHost (bias->convertTo0to1 (-6.0f));
    p.prepareToPlay (44100.0, 512);

    EXPECT_DOUBLE_EQ (p.biasSmoother.getCurrentValue(), -6.0);
    EXPECT_DOUBLE_EQ (p.biasSmoother.skip (512), -6.0);
}

TEST (Prepare, PreparingTwiceEqualsPreparingOnce)
{
    PluginProcessor once, twice;

    for (auto* p : { &once, &twice })
        for (const auto& id : { pOSBtn, pLookAheadBtn, pSoulBtn })
            p->apvts.getParameter (id)->setValueNotifyingHost (1.0f);

    once.prepareToPlay (48000.0, 256);
    twice.prepareToPlay (48000.0, 256);
    twice.prepareToPlay (48000.0, 256);

    EXPECT_EQ (stateOf (once), stateOf (twice));
    EXPECT_EQ (once.getLatencySamples(), twice.getLatencySamples());
    EXPECT_GT (once.getLatencySamples(), 96);
    EXPECT_EQ (once.rmsWindowLength, twice.rmsWindowLength);
    EXPECT_EQ (once.rmsWindows[0].size(), twice.rmsWindows[0].size());
}

TEST (Prepare, UnusableRateOrBlockSizeLeavesAUsableProcessor)
{
    for (const auto& [rate, block] : { std::pair<double, int> { 0.0, 512 }, { -48000.0, 512 }, { std::numeric_limits<double>::quiet_NaN(), 512 }, { 44100.0, 0 } })
    {
        SCOPED_TRACE (::testing::Message() << rate << " / " << block);
        PluginProcessor p;
        p.prepareToPlay (rate, block);

        EXPECT_GT (p.processSpec.sampleRate, 0.0);
        EXPECT_GE (p.processSpec.maximumBlockSize, 1u);
        EXPECT_EQ (p.rmsWindowLength, block > 0 ? 2 : 16);
        EXPECT_TRUE (std::isfinite (p.outputGrSmoother.getCurrentValue()));
        EXPECT_EQ (p.inputPeakLevels[0].getCurrentValue(), -60.0);
    }
}
