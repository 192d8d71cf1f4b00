#include <gtest/gtest.h>

#include "AudioPathRig.h"
#include "processor/PluginProcessorSeam.h"

using namespace audiotest;

// The gain stages ramp from their last gain to their target across each pass
// of the chain. With a fully dry mix of a constant input the output shows the
// output-trim ramp alone, and it reaches its target exactly where the first
// segment ends: that exposes the segment length the "Hammer" setting chose.
TEST (Hammer, SegmentLengthFollowsTheBlockSize)
{
    struct Case
    {
        int blockSize;
        int hammer;
        int firstSegment;
    };
    const Case cases[] = {
        { 1024, 0, 1024 },
        { 1024, 1, 512 },
        { 1024, 2, 128 },
        // clang-format off
        { 2048, 1, 512 },  { 600, 1, 128 },  { 600, 2, 64 },
        { 256, 2, 64 },    { 200, 1, 64 },   { 200, 2, 32 },
        { 100, 1, 32 },    { 100, 2, 32 },   { 16, 1, 16 },  { 16, 2, 16 },
        // clang-format on
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::formatted ("block %d, Hammer %d", c.blockSize, c.hammer).toStdString());

        AudioPathRig rig;
        rig.set (pMixSldr, 100.0f);
        rig.set (pHammerSldr, (float) c.hammer);
        rig.prepare (44100.0, 2048);
        rig.run (Signal (2, std::vector<double> (8820, 1.0)), 441);

        rig.set (pTrimOutSldr, -6.0f);
        const double target = PluginProcessorSeam::outGain (rig.processor())->targetGain.load();
        ASSERT_NEAR (target, 0.5, 0.01);
        const auto out = rig.run (Signal (2, std::vector<double> ((size_t) c.blockSize, 1.0)), c.blockSize);

        int reached = c.blockSize;

        for (int i = 0; i < c.blockSize; ++i)
        {
            if (out[0][(size_t) i] == target)
            {
                reached = i;
                break;
            }
        }

        EXPECT_EQ (reached, c.firstSegment);
        EXPECT_EQ (out[1], out[0]);

        for (int i = c.firstSegment; i < c.blockSize; ++i)
            ASSERT_EQ (out[0][(size_t) i], target) << "the segments after the first start at the target, sample " << i;
    }
}

// Every sample of a segmented block, the short tail segment included, must run
// through the chain and be written back in place.
TEST (Hammer, EverySampleOfASegmentedBlockIsProcessedInPlace)
{
    for (int hammer : { 1, 2 })
    {
        SCOPED_TRACE (hammer);

        AudioPathRig rig;
        rig.set (pHammerSldr, (float) hammer);
        rig.set (pLookAheadBtn, 1.0f);
        rig.set (pBypassBtn, 1.0f);
        rig.prepare (44100.0, 100);

        const auto latency = rig.processor().getLatencySamples();
        ASSERT_EQ (latency, 88);

        const auto input = noise (2, 100 * 40, 0.5, 7);
        const auto out = rig.run (input, 100);

        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < input[c].size(); ++i)
                ASSERT_EQ (out[c][i], i < (size_t) latency ? 0.0 : input[c][i - (size_t) latency]) << "sample " << i;
    }
}

// A segment shorter than the prepared block must not restart the oversamplers:
// that would show up as a step in an otherwise smooth sine.
TEST (Hammer, OversampledSineThroughShortSegmentsStaysContinuous)
{
    for (int osType : { 0, 1 })
    {
        SCOPED_TRACE (osType);

        AudioPathRig rig;
        rig.set (pOSBtn, 1.0f);
        rig.set (pOSTypeSldr, (float) osType);
        rig.set (pSoulBtn, 1.0f);
        rig.set (pHammerSldr, 1.0f);
        rig.prepare (44100.0, 512);

        constexpr double frequency = 441.0;
        const auto out = rig.run (sine (2, 44100, frequency, 44100.0, 0.25), 100);

        const int settled = 22050;
        double peak = 0.0, largestStep = 0.0;

        for (size_t c = 0; c < 2; ++c)
        {
            for (size_t i = (size_t) settled; i < out[c].size(); ++i)
            {
                peak = juce::jmax (peak, std::abs (out[c][i]));
                largestStep = juce::jmax (largestStep, std::abs (out[c][i] - out[c][i - 1]));
            }
        }

        ASSERT_GT (peak, 0.01);
        // A sine of this frequency moves at most 2 pi f / fs of its peak per sample.
        EXPECT_LT (largestStep, 2.0 * juce::MathConstants<double>::twoPi * frequency / 44100.0 * peak);
    }
}

TEST (BlockEntry, BlocksLongerThanPreparedAreProcessedWhole)
{
    AudioPathRig rig;
    rig.set (pLookAheadBtn, 1.0f);
    rig.set (pBypassBtn, 1.0f);
    rig.prepare (48000.0, 64);

    const auto input = noise (2, 1000, 0.5, 3);

    for (bool floatHost : { false, true })
    {
        const auto out = rig.run (input, 1000, floatHost);
        rig.settle (256, 64);

        for (size_t i = 96; i < input[0].size(); ++i)
            ASSERT_FLOAT_EQ ((float) out[1][i], (float) input[1][i - 96]) << i;
    }
}
