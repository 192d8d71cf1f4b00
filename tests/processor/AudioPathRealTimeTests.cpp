#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/AllocationCounter.h"
#include "AudioPathRig.h"

using namespace audiotest;

namespace
{
    template <typename Sample>
    void fill (juce::AudioBuffer<Sample>& buffer, int numSamples, juce::Random& random)
    {
        buffer.setSize (buffer.getNumChannels(), numSamples, false, false, true);

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, (Sample) (0.8 * random.nextDouble() - 0.4));
    }

    template <typename Sample>
    std::int64_t allocationsAcrossBlockSizes (PluginProcessor& processor, int maximum, juce::Random& random)
    {
        const int sizes[] = { 1, 2, 3, 16, 31, 32, 33, 64, 100, 127, 128, 129, 255, 256, 257, 511, 512, 513, 1000, 1023, 1024 };
        const auto channels = juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());

        juce::AudioBuffer<Sample> buffer (channels, maximum);
        juce::MidiBuffer midi;
        std::int64_t allocations = 0;

        for (auto size : sizes)
        {
            if (size > maximum)
                continue;

            fill (buffer, size, random);
            testutil::AllocationCounter counter;
            processor.processBlock (buffer, midi);
            allocations += counter.count();
        }

        return allocations;
    }
}

TEST (RealTime, ProcessingAfterPreparationNeverAllocates)
{
    if (! testutil::AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation counting is not available in this build";

    constexpr int maximum = 1024;
    AudioPathRig rig;
    rig.set (pSCBtn, 1.0f);
    rig.prepare (44100.0, maximum);
    auto& p = rig.processor();
    juce::Random random (23);

    for (int os : { 0, 1 })
        for (int osType : { 0, 1 })
            for (int soul : { 0, 1 })
                for (int overDrive : { 0, 50 })
                    for (int mode : { 0, 1, 2 })
                        for (int lookAhead : { 0, 1 })
                            for (int hammer : { 0, 1, 2 })
                            {
                                SCOPED_TRACE (juce::String::formatted ("OS %d type %d Soul %d OverDrive %d mode %d look-ahead %d Hammer %d",
                                                                       os, osType, soul, overDrive, mode, lookAhead, hammer)
                                                  .toStdString());
                                rig.set (pOSBtn, (float) os);
                                rig.set (pOSTypeSldr, (float) osType);
                                rig.set (pSoulBtn, (float) soul);
                                rig.set (pODSldr, (float) overDrive);
                                rig.set (pBWLimiterModeSldr, (float) mode);
                                rig.set (pLookAheadBtn, (float) lookAhead);
                                rig.set (pHammerSldr, (float) hammer);
                                rig.set (pBypassBtn, (float) (hammer == 2));

                                ASSERT_EQ (allocationsAcrossBlockSizes<double> (p, maximum, random), 0);
                                ASSERT_EQ (allocationsAcrossBlockSizes<float> (p, maximum, random), 0);
                            }

    juce::AudioBuffer<float> buffer (4, maximum);
    juce::MidiBuffer midi;
    fill (buffer, maximum, random);
    testutil::AllocationCounter counter;
    p.processBlockBypassed (buffer, midi);
    EXPECT_EQ (counter.count(), 0);
}

TEST (RealTime, NonFiniteInputLeavesNoTrace)
{
    struct Case
    {
        const char* name;
        double bad;
        bool os;
        bool lookAhead;
        float mix;
        float bypass;
    };
    const Case cases[] = {
        // clang-format off
        { "NaN",                std::numeric_limits<double>::quiet_NaN(), false, false, 0.0f,  0.0f },
        { "+inf, oversampled",  std::numeric_limits<double>::infinity(),  true,  true,  0.0f,  0.0f },
        { "-inf, half dry",     -std::numeric_limits<double>::infinity(), true,  false, 50.0f, 0.0f },
        { "NaN while bypassed", std::numeric_limits<double>::quiet_NaN(), true,  true,  0.0f,  1.0f },
        // clang-format on
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AudioPathRig rig;
        rig.set (pOSBtn, c.os ? 1.0f : 0.0f);
        rig.set (pSoulBtn, 1.0f);
        rig.set (pLookAheadBtn, c.lookAhead ? 1.0f : 0.0f);
        rig.set (pMixSldr, c.mix);
        rig.set (pBypassBtn, c.bypass);
        rig.prepare (48000.0, 256);

        auto poisoned = sine (2, 256, 500.0, 48000.0, 0.5);
        poisoned[0][10] = c.bad;
        poisoned[1][200] = c.bad;
        rig.run (poisoned, 256, true, poisoned);

        for (bool floatHost : { false, true })
        {
            const auto after = rig.run (sine (2, 48000, 500.0, 48000.0, 0.5), 256, floatHost);

            for (const auto& channel : after)
                for (size_t i = 0; i < channel.size(); ++i)
                    ASSERT_TRUE (std::isfinite (channel[i])) << "sample " << i;

            EXPECT_GT (rms (after[0], 24000), 0.01);
        }
    }
}

TEST (RealTime, SilenceAfterSignalGivesNoSubnormals)
{
    for (bool floatHost : { false, true })
    {
        SCOPED_TRACE (floatHost);
        AudioPathRig rig;
        rig.set (pOSBtn, 1.0f);
        rig.set (pSoulBtn, 1.0f);
        rig.set (pLookAheadBtn, 1.0f);
        rig.prepare (44100.0, 512);

        rig.run (noise (2, 22050, 0.5, 29), 512, floatHost);
        const auto tail = rig.run (silence (2, 5 * 44100), 512, floatHost);

        for (const auto& channel : tail)
        {
            for (size_t i = 0; i < channel.size(); ++i)
            {
                ASSERT_TRUE (std::isfinite (channel[i]));
                ASSERT_NE (std::fpclassify (channel[i]), FP_SUBNORMAL) << "sample " << i;

                if (floatHost)
                {
                    ASSERT_NE (std::fpclassify ((float) channel[i]), FP_SUBNORMAL) << "sample " << i;
                }
            }
        }
    }
}
