/*
 * Tests the processor's audio path end to end through AudioPathRig, which sets parameters,
 * prepares at a rate and block size, and runs signals block by block. Most tests build two rigs
 * that differ in one setting and compare their outputs sample for sample or by RMS level. Cases
 * cover the side-chain switch, OverDrive taking effect from the next block, the output low-pass
 * above 48 kHz, the limiter and clipper gain-reduction readouts, the stereo hiss layer, mix and
 * bias gains, phase flip, and how processBlock treats extra channels, empty blocks, mono layouts
 * and float hosts. PluginProcessorSeam exposes internal stages so tests can read or bypass them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "AudioPathRig.h"
#include "processor/PluginProcessorSeam.h"

using namespace audiotest;

namespace
{
    constexpr double hostRate = 44100.0;
    constexpr int block = 512;

    // Returns the RMS level of a channel from sample from onward, in dB. The -200 floor keeps
    // silence finite so differences stay comparable.
    double levelDb (const std::vector<double>& channel, int from)
    {
        return juce::Decibels::gainToDecibels (rms (channel, from), -200.0);
    }
}

// Each case compares a rig keyed with a loud 150 Hz tone against the same rig keyed with silence.
// Uncompressed cases must match exactly, which shows the key never reached the detectors.
// Compressed cases must be more than 3 dB quieter on both channels from sample 11025 on, which is
// a quarter second at 44.1 kHz.
TEST (SideChain, DetectorsListenToTheSwitchedSource)
{
    struct Case
    {
        const char* name;
        bool monoSideChain;
        float scSwitch;
        double left;
        double right;
        bool compressed;
    };
    const Case cases[] = {
        // clang-format off
        { "switch off ignores a loud key",              false, 0.0f, 1.0, 1.0, false },
        { "stereo key drives both from channel 0",      false, 1.0f, 1.0, 0.0, true },
        { "stereo key channel 1 alone is not heard",    false, 1.0f, 0.0, 1.0, false },
        { "mono key drives both channels",              true,  1.0f, 1.0, 0.0, true },
        { "mono key with the switch off is not heard",  true,  0.0f, 1.0, 0.0, false },
        // clang-format on
    };

    // The same quiet 220 Hz main input, half a second long at 44.1 kHz, is used in every case.
    const auto main = sine (2, 22050, 220.0, hostRate, 0.05);

    const auto outputWith = [&] (bool monoSideChain, float scSwitch, double left, double right) {
        AudioPathRig rig (juce::AudioChannelSet::stereo(),
                          monoSideChain ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
        rig.set (pSCBtn, scSwitch);
        rig.set (pThresholdSldr, -30.0f);
        rig.prepare (hostRate, block);

        // Each channel of the key is scaled by left or right. A mono key has only channel 0, which
        // is scaled by left.
        auto key = sine (monoSideChain ? 1 : 2, 22050, 150.0, hostRate, 0.9);
        for (auto& sample : key[0])
            sample *= left;
        if (! monoSideChain)
            for (auto& sample : key[1])
                sample *= right;

        return rig.run (main, block, false, key);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto keyed = outputWith (c.monoSideChain, c.scSwitch, c.left, c.right);
        const auto unkeyed = outputWith (c.monoSideChain, c.scSwitch, 0.0, 0.0);

        if (! c.compressed)
        {
            EXPECT_EQ (keyed, unkeyed);
            continue;
        }

        for (size_t channel = 0; channel < 2; ++channel)
            EXPECT_LT (levelDb (keyed[channel], 11025) - levelDb (unkeyed[channel], 11025), -3.0) << "channel " << channel;
    }
}

// Both rigs first process four identical blocks. Then OverDrive is raised to 100 on one rig, and
// the first block of the second half must already differ between them.
TEST (Sections, OverDriveTakesTheSecondSectionFromTheNextBlock)
{
    const auto input = sine (2, 8 * block, 330.0, hostRate, 0.7);

    AudioPathRig steady, switched;
    steady.prepare (hostRate, block);
    switched.prepare (hostRate, block);

    const auto first = Signal { { input[0].begin(), input[0].begin() + 4 * block },
                                { input[1].begin(), input[1].begin() + 4 * block } };
    const auto second = Signal { { input[0].begin() + 4 * block, input[0].end() },
                                 { input[1].begin() + 4 * block, input[1].end() } };

    EXPECT_EQ (steady.run (first, block), switched.run (first, block));

    switched.set (pODSldr, 100.0f);
    const auto a = steady.run (second, block);
    const auto b = switched.run (second, block);

    EXPECT_NE (std::vector<double> (a[0].begin(), a[0].begin() + block),
               std::vector<double> (b[0].begin(), b[0].begin() + block));
}

// setParam with 0 clears the OverDrive flag before the slider is set to 100. The output must then
// match an untouched rig exactly, while a mean gain reduction above 0.5 in subProcessor2 shows the
// section still ran.
TEST (Sections, WithTheOverDriveFlagOffTheSecondSectionRunsButIsNotHeard)
{
    const auto input = sine (2, 16 * block, 330.0, hostRate, 0.9);

    AudioPathRig reference, flagged;
    flagged.processor().setParam (pODSldr, 0);
    flagged.set (pODSldr, 100.0f);
    reference.prepare (hostRate, block);
    flagged.prepare (hostRate, block);

    EXPECT_EQ (reference.run (input, block), flagged.run (input, block));
    EXPECT_GT (flagged.processor().subProcessor2.getGainReductionMean(), 0.5);
}

// Bypassing the output low-pass must change nothing at 44.1 and 48 kHz and must change the output
// at 88.2 and 96 kHz. Both rigs get the same seeded noise.
TEST (OutputStage, LowPassOnlyAboveFortyEightKilohertz)
{
    for (double sampleRate : { 44100.0, 48000.0, 88200.0, 96000.0 })
    {
        SCOPED_TRACE (sampleRate);
        const auto input = noise (2, 8192, 0.3, 5);

        AudioPathRig plain, filterless;
        plain.prepare (sampleRate, block);
        filterless.prepare (sampleRate, block);
        PluginProcessorSeam::outputLowPass (filterless.processor()).bypassed = true;

        const bool same = plain.run (input, block) == filterless.run (input, block);
        EXPECT_EQ (same, sampleRate <= 48000.0);
    }
}

// With limiter mode 1 and threshold -12, one block of a 0.99 amplitude 100 Hz sine drives both
// limiter stages, and the readout must jump straight to the sum of their gain reductions. After
// 11025 samples of settling, a quarter second, the readout must be half the peak within 8% of the
// peak. After a further 4410 samples, 0.35 s in all, it must be exactly zero.
TEST (OutputStage, LimiterReadoutIsBothStagesRisingAtOnceAndFallingOverHalfASecond)
{
    AudioPathRig rig;
    rig.set (pBWLimiterModeSldr, 1.0f);
    rig.set (pBWLimiterThrSldr, -12.0f);
    rig.prepare (hostRate, block);
    auto& p = rig.processor();

    rig.run (sine (2, block, 100.0, hostRate, 0.99), block);

    const auto sum = (double) ((float) PluginProcessorSeam::outputLimiter (p)->firstStage.gainReductionDb.getCurrentValue()
                               + (float) PluginProcessorSeam::outputLimiter (p)->secondStage.gainReductionDb.getCurrentValue());
    const auto peak = p.outputGrSmoother.getCurrentValue();
    ASSERT_GT (peak, 1.0);
    EXPECT_EQ (peak, sum) << "a rise shows at once";

    rig.settle (11025, 441);
    EXPECT_NEAR (p.outputGrSmoother.getCurrentValue(), peak * 0.5, peak * 0.08);

    rig.settle (11025 + 4410, 441);
    EXPECT_EQ (p.outputGrSmoother.getCurrentValue(), 0.0);
}

// Mode 2 selects the clipper. After one loud block, the meter readout must equal the clipper's
// gain reduction. Once Bypass is on, the clipper's target gain reduction must go to 0 so the meter
// can fall.
TEST (OutputStage, ClipperReadoutFeedsTheMeterAndBypassReleasesIt)
{
    AudioPathRig rig;
    rig.set (pBWLimiterModeSldr, 2.0f);
    rig.set (pBWLimiterThrSldr, -12.0f);
    rig.prepare (hostRate, block);
    auto& p = rig.processor();

    rig.run (sine (2, block, 100.0, hostRate, 0.99), block);
    const auto clip = (float) PluginProcessorSeam::outputClipper (p)->gainReductionDb.getCurrentValue();
    ASSERT_GT (clip, 1.0f);
    EXPECT_EQ (p.outputGrSmoother.getCurrentValue(), (double) clip);

    rig.set (pBypassBtn, 1.0f);
    rig.run (sine (2, block, 100.0, hostRate, 0.99), block);
    EXPECT_EQ (PluginProcessorSeam::outputClipper (p)->gainReductionDb.getTargetValue(), 0.0);
}

// A 1 kHz tone is sent on the left only. With hiss on, the difference from hiss off must reach the
// right channel at an RMS above 1e-7 and be at least a thousand times smaller on the left. In mono
// the hiss switch must change nothing.
TEST (OutputStage, HissLayerCrossesChannelsInStereoOnly)
{
    const auto run = [] (juce::AudioChannelSet layout, float hiss) {
        AudioPathRig rig (layout);
        rig.set (pHWBtn, hiss);
        rig.prepare (hostRate, block);
        auto input = sine (layout.size(), 8192, 1000.0, hostRate, 0.5);

        if (layout.size() > 1)
            std::fill (input[1].begin(), input[1].end(), 0.0);

        return rig.run (input, block);
    };

    const auto withHiss = run (juce::AudioChannelSet::stereo(), 1.0f);
    const auto without = run (juce::AudioChannelSet::stereo(), 0.0f);

    std::vector<double> leftDifference, rightDifference;
    for (size_t i = 0; i < withHiss[0].size(); ++i)
    {
        leftDifference.push_back (withHiss[0][i] - without[0][i]);
        rightDifference.push_back (withHiss[1][i] - without[1][i]);
    }

    EXPECT_GT (rms (rightDifference), 1.0e-7) << "the left signal's layer lands on the right";
    EXPECT_LT (rms (leftDifference), rms (rightDifference) * 1.0e-3);

    EXPECT_EQ (run (juce::AudioChannelSet::mono(), 1.0f), run (juce::AudioChannelSet::mono(), 0.0f));
}

// Mix at 0, and Mix at 100 with its flag cleared, must give the same output, and that output must
// differ from the input.
TEST (Mix, FullyWetWhenMixIsZeroOrItsFlagIsOff)
{
    const auto input = noise (2, 8192, 0.4, 9);

    AudioPathRig mixZero, flagOff;
    flagOff.processor().setParam (pMixSldr, 0);
    flagOff.set (pMixSldr, 100.0f);
    mixZero.prepare (hostRate, block);
    flagOff.prepare (hostRate, block);

    const auto wet = mixZero.run (input, block);
    EXPECT_EQ (wet, flagOff.run (input, block));
    EXPECT_NE (wet, input);
}

// The boost gain must equal the bias in dB and the cut gain its negative. The saturator's volume
// target goes from 0.0233333 at bias 0 to 0.6 at ±18, linear in the magnitude, so -6 gives
// 0.0233333 + 0.5766667 × 6/18 ≈ 0.2156. With the flag at 0, a bias of 12 must act as 0.
TEST (Bias, GainsMirrorEachOtherAndVolumeFollowsTheMagnitude)
{
    struct Case
    {
        float bias;
        int flag;
        double boostDb;
        float volume;
    };
    const Case cases[] = {
        // clang-format off
        { 0.0f,   1, 0.0,   0.0233333f },
        { 18.0f,  1, 18.0,  0.6f },
        { -18.0f, 1, -18.0, 0.6f },
        { -6.0f,  1, -6.0,  0.0233333f + 0.5766667f * 6.0f / 18.0f },
        { 12.0f,  0, 0.0,   0.0233333f },
        // clang-format on
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bias);
        AudioPathRig rig;
        rig.set (pBiasSldr, c.bias);
        rig.processor().setParam (pBiasSldr, c.flag);
        rig.prepare (hostRate, block);
        // A silent block is processed before the gain targets are read.
        rig.run (silence (2, block), block);

        auto& p = rig.processor();
        EXPECT_NEAR (PluginProcessorSeam::biasBoostGain (p)->targetGain.load(), juce::Decibels::decibelsToGain (c.boostDb), 1.0e-6);
        EXPECT_NEAR (PluginProcessorSeam::biasCutGain (p)->targetGain.load(), juce::Decibels::decibelsToGain (-c.boostDb), 1.0e-6);
        EXPECT_FLOAT_EQ ((float) PluginProcessorSeam::outputSaturator (p)->volumeSmoother[0].getTargetValue(), c.volume);
    }
}

// With Bypass off, the flipped rig must output exactly the negation of the plain rig. With Bypass
// on, the two must match.
TEST (OutputStage, PhaseFlipNegatesTheOutputButNotTheBypass)
{
    for (float bypass : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (bypass);
        const auto input = noise (2, 4096, 0.5, 11);

        AudioPathRig plain, flipped;
        flipped.set (pPhaseBtn, 1.0f);
        plain.set (pBypassBtn, bypass);
        flipped.set (pBypassBtn, bypass);
        plain.prepare (hostRate, block);
        flipped.prepare (hostRate, block);

        const auto a = plain.run (input, block);
        const auto b = flipped.run (input, block);

        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < a[c].size(); ++i)
                ASSERT_EQ (b[c][i], bypass > 0.0f ? a[c][i] : -a[c][i]) << i;
    }
}

// A four-channel buffer goes through a stereo rig, and channels 2 and 3 must come back zero.
// Zero-length float and double blocks must leave the input peak meter and the bias smoother where
// they were.
TEST (BlockEntry, ExtraChannelsComeBackSilentAndEmptyBlocksChangeNothing)
{
    AudioPathRig rig;
    rig.prepare (hostRate, block);
    auto& p = rig.processor();
    juce::MidiBuffer midi;

    juce::AudioBuffer<double> buffer (4, block);
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < block; ++i)
            buffer.setSample (c, i, 0.5 * std::sin (0.01 * i + c));

    p.processBlock (buffer, midi);

    for (int c = 2; c < 4; ++c)
        for (int i = 0; i < block; ++i)
            ASSERT_EQ (buffer.getSample (c, i), 0.0);

    const auto peakBefore = p.inputPeakLevels[0].getCurrentValue();
    const auto biasBefore = PluginProcessorSeam::biasSmoother (p).getCurrentValue();

    juce::AudioBuffer<float> emptyFloat (4, 0);
    juce::AudioBuffer<double> emptyDouble (4, 0);
    p.processBlock (emptyFloat, midi);
    p.processBlock (emptyDouble, midi);

    EXPECT_EQ (p.inputPeakLevels[0].getCurrentValue(), peakBefore);
    EXPECT_EQ (PluginProcessorSeam::biasSmoother (p).getCurrentValue(), biasBefore);
}

// Mono in and out, with look-ahead and oversampling on. The rig reports two buffer channels, while
// the output has one channel with RMS above 0.05 from sample 4096 on. Bypassed, an impulse at
// sample 5 must emerge at 5 plus the reported latency.
TEST (BlockEntry, MonoLayoutProcessesAndBypassesOneChannel)
{
    AudioPathRig rig (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono());
    rig.set (pLookAheadBtn, 1.0f);
    rig.set (pOSBtn, 1.0f);
    rig.prepare (hostRate, block);
    ASSERT_EQ (rig.bufferChannels(), 2);

    const auto input = noise (1, 8192, 0.5, 13);
    const auto out = rig.run (input, block);

    ASSERT_EQ (out.size(), 1u);
    EXPECT_GT (rms (out[0], 4096), 0.05);

    rig.set (pBypassBtn, 1.0f);
    // One block of settling runs after switching Bypass on and before the impulse is sent.
    rig.settle (block);
    const auto latency = rig.processor().getLatencySamples();
    const auto bypassed = rig.run (impulse (1, 2 * block, 5), block);
    EXPECT_EQ (firstNonZero (bypassed), 5 + latency);
}

// For Hammer 0 and 1, the same noise goes through a float-host rig and a double rig, both with
// oversampling, Soul, OverDrive 40 and bias 7. Each float output sample must equal the double
// output rounded to float, with subnormal results flushed to zero of the same sign.
TEST (BlockEntry, FloatHostGetsTheDoublePathRoundedToFloat)
{
    for (int hammer : { 0, 1 })
    {
        SCOPED_TRACE (hammer);
        Signal input = noise (2, 16384, 0.6, 17);

        // Inputs are rounded to float first so both rigs see identical samples.
        for (auto& channel : input)
            for (auto& sample : channel)
                sample = (double) (float) sample;

        AudioPathRig floatRig, doubleRig;

        for (auto* rig : { &floatRig, &doubleRig })
        {
            rig->set (pOSBtn, 1.0f);
            rig->set (pSoulBtn, 1.0f);
            rig->set (pODSldr, 40.0f);
            rig->set (pHammerSldr, (float) hammer);
            rig->set (pBiasSldr, 7.0f);
            rig->prepare (hostRate, block);
        }

        const auto viaFloat = floatRig.run (input, block, true);
        const auto viaDouble = doubleRig.run (input, block, false);

        // The entry points flush denormals, the rounding to float included.
        const auto rounded = [] (double x) {
            const auto f = (float) x;
            return std::fpclassify (f) == FP_SUBNORMAL ? std::copysign (0.0f, f) : f;
        };

        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < input[c].size(); ++i)
                ASSERT_EQ ((float) viaFloat[c][i], rounded (viaDouble[c][i])) << "channel " << c << " sample " << i;
    }
}
