#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SignalTestUtils.h"
#include "support/AllocationCounter.h"
#include "dsp/MClipper.h"
#include "dsp/M_OS.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace
{
    using testsignal::constantBlock;

    struct ClipCase
    {
        double ceilingDb, kneeDb, input, output;
        float readout;
    };

    double clipOne (MClipper& clipper, double x)
    {
        double data[1] = { x };
        double* channels[1] = { data };
        juce::dsp::AudioBlock<double> block (channels, 1, 1);
        clipper.process (block);
        return data[0];
    }

    void processStereo (MClipper& clipper, juce::AudioBuffer<double>& buffer)
    {
        juce::dsp::AudioBlock<double> block (buffer);
        clipper.process (block);
        clipper.gainReductionDb.skip (buffer.getNumSamples());
    }
}

TEST (MClipper, ClipsAndRoundsTheKneeAsTheTableSays)
{
    const double kneeTop = std::pow (10.0, 1.0 / 20.0);

    const ClipCase cases[] = {
        // hard clip at -1 dB: the readout is the over in dB, in single precision
        { -1.0, 0.0, 0.95, 0.8912509381337456, (float) (20.0 * std::log10 (0.95) + 1.0) },
        // the ceiling itself sits inside a 2 dB knee
        { 0.0, 2.0, 1.0, 0.9695963, 0.0f },
        // above the knee's top the output is exactly the ceiling
        { 0.0, 2.0, kneeTop * 1.001, 1.0, (float) (20.0 * std::log10 (kneeTop * 1.001)) },
        // below the knee nothing changes
        { 0.0, 2.0, 0.5, 0.5, 0.0f },
        // shaped inside the knee but under the ceiling: no readout
        { 0.0, 2.0, 0.95, 0.9395745, 0.0f },
        // a negative over is clipped hard and never counted
        { 0.0, 0.0, -1.5, -1.0, 0.0f },
        // with no knee a sample exactly at the ceiling passes
        { 0.0, 0.0, 1.0, 1.0, 0.0f },
        // a ceiling at the floor clips everything to silence
        { -100.0, 0.0, 0.5, 0.0, (float) (20.0 * std::log10 (0.5) + 100.0) },
    };

    for (const auto& c : cases)
    {
        MClipper clipper;
        clipper.prepare (48000.0);
        clipper.ceilingDb = c.ceilingDb;
        clipper.kneeDb = c.kneeDb;

        SCOPED_TRACE ("ceiling " + std::to_string (c.ceilingDb) + " knee " + std::to_string (c.kneeDb)
                      + " input " + std::to_string (c.input));

        const auto y = clipOne (clipper, c.input);

        if (c.kneeDb > 0.0 && c.output != 1.0 && c.output != c.input)
            EXPECT_NEAR (y, c.output, 1e-6);
        else
            EXPECT_EQ (y, c.output);

        EXPECT_FLOAT_EQ ((float) clipper.gainReductionDb.getCurrentValue(), c.readout);
    }
}

TEST (MClipper, ReadoutRisesHoldsFiveMillisecondsThenFallsLinearly)
{
    constexpr double rate = 48000.0;
    constexpr int block = 64; // 240 hold samples end inside the fourth silent block
    const auto ramp = (int) std::floor (0.7 * rate);

    MClipper clipper;
    clipper.prepare (rate);
    clipper.ceilingDb = -1.0;
    clipper.kneeDb = 0.0;

    auto hot = constantBlock (2, block, 0.95);
    processStereo (clipper, hot);
    const auto peak = (double) (float) (20.0 * std::log10 (0.95) + 1.0);
    EXPECT_EQ (clipper.gainReductionDb.getCurrentValue(), peak);

    for (int i = 0; i < 3; ++i)
    {
        auto silence = constantBlock (2, block, 0.0);
        processStereo (clipper, silence);
        EXPECT_EQ (clipper.gainReductionDb.getCurrentValue(), peak) << "still holding after block " << i;
        EXPECT_FALSE (clipper.holdElapsed);
    }

    auto silence = constantBlock (2, block, 0.0);
    processStereo (clipper, silence);
    EXPECT_TRUE (clipper.holdElapsed);
    EXPECT_NEAR (clipper.gainReductionDb.getCurrentValue(), peak * (1.0 - (double) block / ramp), 1e-12);

    // A new, smaller rise does not stop the fall; a larger one jumps and holds again.
    const auto beforeMild = clipper.gainReductionDb.getCurrentValue();
    auto mild = constantBlock (2, block, 0.9);
    processStereo (clipper, mild);
    EXPECT_LT (clipper.gainReductionDb.getCurrentValue(), beforeMild);
    EXPECT_GT (clipper.gainReductionDb.getCurrentValue(), 20.0 * std::log10 (0.9) + 1.0);

    auto hotter = constantBlock (2, block, 1.0);
    processStereo (clipper, hotter);
    EXPECT_FLOAT_EQ ((float) clipper.gainReductionDb.getCurrentValue(), 1.0f);
    EXPECT_FALSE (clipper.holdElapsed);

    // After the hold, the whole fall takes floor(0.7 * rate) samples.
    int fallen = 0;

    while (clipper.gainReductionDb.getCurrentValue() > 0.0 && fallen < 2 * ramp)
    {
        auto quiet = constantBlock (2, block, 0.0);
        processStereo (clipper, quiet);
        fallen += block;
    }

    const auto holdBlocks = 4 * block;
    EXPECT_GE (fallen - holdBlocks, ramp - block);
    EXPECT_LE (fallen - holdBlocks, ramp + block);
}

TEST (MClipper, ReadoutTakesTheLargerChannelAndAMonoBlockUsesChannelZero)
{
    MClipper stereo;
    stereo.prepare (44100.0);
    stereo.ceilingDb = 0.0;
    stereo.kneeDb = 0.0;

    juce::AudioBuffer<double> buffer (2, 8);
    buffer.clear();
    buffer.setSample (0, 2, 1.2);
    buffer.setSample (1, 5, 1.5);
    juce::dsp::AudioBlock<double> block (buffer);
    stereo.process (block);
    EXPECT_FLOAT_EQ ((float) stereo.gainReductionDb.getCurrentValue(), (float) (20.0 * std::log10 (1.5)));
    EXPECT_DOUBLE_EQ (stereo.clipAmountDb[0], 20.0 * std::log10 (1.2));

    MClipper mono;
    mono.prepare (44100.0);
    mono.ceilingDb = 0.0;
    mono.kneeDb = 0.0;
    EXPECT_EQ (clipOne (mono, 2.0), 1.0);
    EXPECT_FLOAT_EQ ((float) mono.gainReductionDb.getCurrentValue(), (float) (20.0 * std::log10 (2.0)));
    EXPECT_EQ (mono.clipAmountDb[1], 0.0);
}

TEST (MClipper, RecoversFromNonFiniteSamples)
{
    MClipper clipper;
    clipper.prepare (48000.0);
    clipper.ceilingDb = 0.0;
    clipper.kneeDb = 1.0;

    EXPECT_EQ (clipOne (clipper, std::numeric_limits<double>::infinity()), 1.0);
    EXPECT_TRUE (std::isfinite (clipper.gainReductionDb.getCurrentValue()));

    clipOne (clipper, std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE (std::isfinite (clipper.gainReductionDb.getCurrentValue()));

    EXPECT_EQ (clipOne (clipper, 3.0), 1.0);
    EXPECT_FLOAT_EQ ((float) clipper.gainReductionDb.getCurrentValue(), (float) (20.0 * std::log10 (3.0)));
}

TEST (MClipper, ProcessesWithoutAllocating)
{
    if (! testutil::AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations are not counted under a sanitizer";

    MClipper clipper;
    clipper.prepare (48000.0);
    juce::AudioBuffer<double> buffer (2, 512);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            buffer.setSample (ch, i, 1.5 * std::sin (0.01 * i));

    testutil::AllocationCounter counter;

    for (int length : { 512, 100, 37, 512 })
    {
        juce::dsp::AudioBlock<double> block (buffer.getArrayOfWritePointers(), 2, (size_t) length);
        clipper.process (block);
        clipper.gainReductionDb.skip (length);
    }

    EXPECT_EQ (counter.count(), 0);
}

TEST (MClipper, HoldCountsHostSamplesWhenRunOversampled)
{
    // Mode 0 is the own 2x path, 1 the framework's 2x, 2 the automatic choice:
    // 8x at 44.1 kHz, 4x at 96 kHz.
    struct Case
    {
        double rate;
        int mode, factor;
    };

    constexpr int block = 32;
    constexpr int overBlocks = 1;

    for (const auto& c : { Case { 44100.0, 0, 2 }, Case { 48000.0, 1, 2 }, Case { 44100.0, 2, 8 }, Case { 96000.0, 2, 4 } })
    {
        SCOPED_TRACE (::testing::Message() << c.rate << " Hz, mode " << c.mode);

        M_OS oversampler;
        oversampler.enabled = true;
        oversampler.mode = c.mode;
        oversampler.prepareOS ({ c.rate, (juce::uint32) block, 2 });

        MClipper clipper;
        clipper.prepare (c.rate);
        clipper.ceilingDb = -1.0;
        clipper.kneeDb = 0.0;

        int seenSamples = 0;
        std::vector<double> readout;

        for (int b = 0; b < 64; ++b)
        {
            auto buffer = constantBlock (2, block, b < overBlocks ? 1.5 : 0.0);
            oversampler.process (buffer, [&] (juce::dsp::AudioBlock<double>& up) {
                seenSamples = (int) up.getNumSamples();
                clipper.process (up, block);
            });
            clipper.gainReductionDb.skip (block);
            readout.push_back (clipper.gainReductionDb.getCurrentValue());
        }

        ASSERT_EQ (seenSamples, block * c.factor);

        // One block over the ceiling: the rise comes in it or, through the
        // oversampler's filters, a little later; 5 ms of host samples after it
        // the readout falls (a hold cut short by the factor falls far sooner).
        const auto falling = (int) (std::adjacent_find (readout.begin(), readout.end(), std::greater<>()) - readout.begin()) + 1;
        const auto hold = (int) std::ceil (0.005 * c.rate);
        const auto overEnd = overBlocks * block;
        const auto latestRise = overEnd + oversampler.latency.load() + 16 + block;

        ASSERT_GT (*std::max_element (readout.begin(), readout.end()), 0.0);
        EXPECT_GE ((falling + 1) * block, overEnd + hold) << "fell in the block from host sample " << falling * block;
        EXPECT_LT (falling * block, latestRise + hold) << "fell in the block from host sample " << falling * block;
    }
}
