/*
 * Checks that every exit path lags by exactly the latency the processor reports, across all switch
 * combinations and three sample rates. setSwitches applies each Switches value to a fresh rig
 * before prepare. The test then compares the reported latency with where an impulse comes out
 * bypassed, fully dry and host-bypassed. Separate tests cover which sections host bypass includes,
 * and how it treats extra channels and empty blocks.
 */
#include <gtest/gtest.h>

#include "AudioPathRig.h"
#include "processor/PluginProcessorSeam.h"

using namespace audiotest;

namespace
{
    struct Switches
    {
        int os, osType, soul, overDrive, overDriveFlag, limiterMode, lookAhead;
    };

    // The nested loops give 2 × 2 × 2 × 3 × 3 × 2 = 144 combinations. OverDrive is paired with its
    // flag as off, 50 flagged, and 50 unflagged.
    std::vector<Switches> everySwitchCombination()
    {
        std::vector<Switches> all;

        for (int os : { 0, 1 })
            for (int osType : { 0, 1 })
                for (int soul : { 0, 1 })
                    for (auto [overDrive, flag] : { std::pair { 0, 1 }, { 50, 1 }, { 50, 0 } })
                        for (int mode : { 0, 1, 2 })
                            for (int lookAhead : { 0, 1 })
                                all.push_back ({ os, osType, soul, overDrive, flag, mode, lookAhead });

        return all;
    }

    std::string describe (const Switches& s, double rate)
    {
        return juce::String::formatted ("OS %d type %d Soul %d OverDrive %d flag %d mode %d look-ahead %d at %.0f Hz",
                                        s.os, s.osType, s.soul, s.overDrive, s.overDriveFlag, s.limiterMode, s.lookAhead, rate)
            .toStdString();
    }

    void setSwitches (AudioPathRig& rig, const Switches& s)
    {
        rig.set (pOSBtn, (float) s.os);
        rig.set (pOSTypeSldr, (float) s.osType);
        rig.set (pSoulBtn, (float) s.soul);
        rig.set (pODSldr, (float) s.overDrive);
        rig.processor().setParam (pODSldr, s.overDriveFlag);
        rig.set (pBWLimiterModeSldr, (float) s.limiterMode);
        rig.set (pLookAheadBtn, (float) s.lookAhead);
    }

    class AlignmentAtRate : public ::testing::TestWithParam<double>
    {};
}

// Every path that leaves the plug-in (host bypass, the Bypass switch, the dry
// share of the mix) must come out exactly as late as the latency the host
// compensates for, or the host's alignment of parallel tracks breaks.
TEST_P (AlignmentAtRate, BypassDryMixAndHostBypassAllLagByTheReportedLatency)
{
    // The impulse sits at sample 37 of a 1024-sample signal, and the assertion below keeps the
    // delayed impulse inside that length. The dry run uses threshold 1e-300 to demand that nothing
    // at all leaks out before the impulse.
    const auto rate = GetParam();
    constexpr int block = 512;
    constexpr int length = 2 * block;
    constexpr int position = 37;

    for (const auto& s : everySwitchCombination())
    {
        SCOPED_TRACE (describe (s, rate));

        AudioPathRig rig;
        setSwitches (rig, s);
        rig.prepare (rate, block);
        const auto latency = rig.processor().getLatencySamples();
        ASSERT_LT (latency + position, length);

        rig.set (pBypassBtn, 1.0f);
        const auto bypassed = rig.run (impulse (2, length, position), block);
        EXPECT_EQ (firstNonZero (bypassed), position + latency);
        EXPECT_EQ (bypassed[0][(size_t) (position + latency)], 1.0);
        EXPECT_EQ (bypassed[1][(size_t) (position + latency)], 1.0);

        rig.set (pBypassBtn, 0.0f);
        rig.set (pMixSldr, 100.0f);
        // Settles for a tenth of a second plus one signal length, so the Bypass and Mix changes
        // are complete before the dry impulse is sent.
        rig.settle ((int) rate / 10 + length);
        const auto dry = rig.run (impulse (2, length, position), block);
        EXPECT_EQ (firstNonZero (dry), position + latency);
        EXPECT_EQ (dry[0][(size_t) (position + latency)], 1.0);
        EXPECT_EQ (firstNonZero (dry, 1.0e-300), position + latency) << "nothing else may leak into a fully dry mix";

        rig.settle (length);
        const auto hostBypassed = rig.runBypassed (impulse (2, length, position), block);
        EXPECT_EQ (firstNonZero (hostBypassed), position + latency);
        EXPECT_EQ (hostBypassed[1][(size_t) (position + latency)], 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, AlignmentAtRate, ::testing::Values (44100.0, 48000.0, 96000.0));

// With Soul off, the reported latency must be only the output and limiter oversamplers' latencies.
// subProcessor1's oversampler has a non-zero latency that is not counted, and a host-bypassed
// impulse must lag by the same amount.
TEST (HostBypass, LeavesOutTheSectionsWhenSoulIsOff)
{
    AudioPathRig rig;
    rig.set (pOSBtn, 1.0f);
    rig.set (pSoulBtn, 0.0f);
    rig.set (pODSldr, 50.0f);
    rig.set (pBWLimiterModeSldr, 1.0f);
    rig.prepare (44100.0, 256);

    auto& p = rig.processor();
    const auto expected = PluginProcessorSeam::outputOversampler (p).latency + PluginProcessorSeam::limiterOversampler (p).latency;
    ASSERT_GT (p.subProcessor1.oversampler->latency, 0);
    EXPECT_EQ (p.getLatencySamples(), expected);

    const auto out = rig.runBypassed (impulse (2, 512, 3), 256);
    EXPECT_EQ (firstNonZero (out), 3 + expected);
}

// With look-ahead on at 48 kHz, channel 0 comes out zero for the first 96 samples and carries the
// 0.5 input for the last 32. Channels 2 and 3 must be cleared, and a zero-length block must stay
// zero-length.
TEST (HostBypass, ClearsExtraChannelsAndLeavesEmptyBlocksAlone)
{
    AudioPathRig rig;
    rig.set (pLookAheadBtn, 1.0f);
    rig.prepare (48000.0, 128);

    juce::AudioBuffer<float> buffer (4, 128);
    juce::MidiBuffer midi;

    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 128; ++i)
            buffer.setSample (c, i, 0.5f);

    rig.processor().processBlockBypassed (buffer, midi);

    for (int i = 0; i < 128; ++i)
    {
        EXPECT_EQ (buffer.getSample (0, i), i < 96 ? 0.0f : 0.5f) << i;
        EXPECT_EQ (buffer.getSample (2, i), 0.0f);
        EXPECT_EQ (buffer.getSample (3, i), 0.0f);
    }

    juce::AudioBuffer<float> empty (4, 0);
    rig.processor().processBlockBypassed (empty, midi);
    EXPECT_EQ (empty.getNumSamples(), 0);
}
