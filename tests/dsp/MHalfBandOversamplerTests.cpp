/*
 * Checks that MHalfBandOversampler's 2x up and down passes reproduce juce::dsp::Oversampling with
 * one half-band equiripple FIR stage, sample for sample. Each case feeds both the same blocks of
 * varying lengths, compares the upsampled output, shapes both upsampled buffers identically, then
 * compares what the down pass writes back into the original blocks. A reset of both partway
 * through checks that they restart from silence alike.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dsp/MHalfBandOversampler.h"

// The own 2x stage stands in for the framework's; every sample, up and down,
// must be the framework's to the bit, whatever the block lengths.
TEST (MHalfBandOversampler, MatchesTheFrameworksTwoTimesStageBitForBit)
{
    struct Case
    {
        int channels;
        std::vector<int> blockLengths;
    };

    const Case cases[] {
        { 2, { 512, 512, 512 } },
        { 1, { 1, 7, 64, 33, 500, 2, 300 } },
        { 2, { 100, 1, 31, 32, 33, 512 } },
    };

    for (const auto& c : cases)
    {
        constexpr int maxBlock = 512;
        // A factor of 1 is one 2x stage; maximum quality on, integer latency off.
        juce::dsp::Oversampling<double> framework ((size_t) c.channels, 1,
                                                   juce::dsp::Oversampling<double>::filterHalfBandFIREquiripple, true, false);
        // Both are prepared for 512 samples, the longest block in any case.
        framework.initProcessing (maxBlock);
        MHalfBandOversampler own;
        own.prepare (c.channels, maxBlock);

        EXPECT_EQ (own.getLatencyInSamples(), framework.getLatencyInSamples());

        int offset = 0;

        for (size_t b = 0; b < c.blockLengths.size(); ++b)
        {
            const auto n = c.blockLengths[b];

            // After the second block both start again from silence.
            if (b == 2)
            {
                framework.reset();
                own.reset();
            }

            juce::AudioBuffer<double> theirs (c.channels, n), ours (c.channels, n);

            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < n; ++i)
                    theirs.setSample (ch, i, std::sin (0.37 * (offset + i) + ch) * std::sin (0.001 * (offset + i)));

            ours.makeCopyOf (theirs);
            offset += n;

            juce::dsp::AudioBlock<double> theirBlock (theirs), ourBlock (ours);
            auto theirUp = framework.processSamplesUp (theirBlock);
            auto ourUp = own.processSamplesUp (ourBlock);
            // The up pass returns a block of twice the input length.
            ASSERT_EQ (ourUp.getNumSamples(), (size_t) (2 * n));

            for (int ch = 0; ch < c.channels; ++ch)
                for (int j = 0; j < 2 * n; ++j)
                {
                    ASSERT_EQ (ourUp.getSample (ch, j), theirUp.getSample (ch, j)) << "up, block " << b << ", sample " << j;

                    // Something between the stages, as the callers' saturators are.
                    const auto shaped = std::tanh (3.0 * theirUp.getSample (ch, j));
                    theirUp.setSample (ch, j, shaped);
                    ourUp.setSample (ch, j, shaped);
                }

            // Each down pass writes its n samples back into the block given to the up pass.
            framework.processSamplesDown (theirBlock);
            own.processSamplesDown (ourBlock);

            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ (ours.getSample (ch, i), theirs.getSample (ch, i)) << "down, block " << b << ", sample " << i;
        }
    }
}
