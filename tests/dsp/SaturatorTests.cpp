/*
 * Checks the R_752 saturator and the Soul stage that chains two of them. The R_752 tests pin the
 * clip curve and the sine stage curve to exact or analytic values, and check the DC blocker's pole
 * and how setVolume limits its target and glides. They also check pass-through before a volume is
 * set or at zero, and that per-sample, per-block, channel-pair and multi-lane rendering give the
 * same samples. The cut-off kDCBlockerFc is one atomic value shared by all instances and read by
 * prepare, so tests that assign it change it for whatever runs later. The Soul tests cover its
 * curve modes, trim, and the buffer and block forms of process.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "SignalTestUtils.h"
#include "dsp/R752.h"
#include "dsp/Soul.h"

namespace
{
    using testsignal::specAt;

    void renderBlock (R_752& sat, juce::AudioBuffer<double>& buffer)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                (sat.*sat.render) (buffer.getWritePointer (ch)[i], ch);
    }

    // Three passes of the cubic soft clip in exact arithmetic, then -4 dB.
    double analyticClip (double x)
    {
        // Clamped to ±1 first, so any input past the limits gives the value at 1. At v = 1 each
        // pass gives 1.5 · (1 − 1/3) = 1, and the final factor 10^−0.2 is −4 dB, about 0.630957.
        auto v = juce::jlimit (-1.0, 1.0, x);
        for (int i = 0; i < 3; ++i)
            v = 1.5 * v * (1.0 - v * v / 3.0);
        return v * std::pow (10.0, -0.2);
    }

    // Equal, or both not a number.
    bool sameSaturatedSample (double a, double b) { return a == b || (std::isnan (a) && std::isnan (b)); }

    //==============================================================================
    TEST (R_752, ClipCurveLimitsThenShapesAndEndsFourDecibelsDown)
    {
        stk::Stk context;
        R_752 sat (context);

        struct Case
        {
            double in;
            double exact;
        };
        // Inputs at or beyond ±1 must all give the limit value bit for bit. The expected
        // 0.6309573650360107 differs from the double 10^−0.2 (0.6309573444…) in the eighth digit,
        // so EXPECT_EQ pins the saturator's own rounding, not the analytic value.
        const Case exactCases[] = {
            { 1.0, 0.6309573650360107 },
            { 5.0, 0.6309573650360107 },
            { -1.0, -0.6309573650360107 },
            { -40.0, -0.6309573650360107 },
            { 0.0, 0.0 },
        };

        for (const auto& c : exactCases)
            EXPECT_EQ (sat.satClipCascade (c.in, 0), c.exact) << c.in;

        // Inside the limits the curve is compared, on channel 5, with the exact cubic cascade to
        // within 2e-7.
        for (auto x : { 0.01, 0.1, 0.3, 0.5, -0.7, 0.95 })
            EXPECT_NEAR (sat.satClipCascade (x, 5), analyticClip (x), 2.0e-7) << x;
    }

    TEST (R_752, SineCurveRestsOnItsSilenceValueAndBlocksConstantInput)
    {
        stk::Stk context;
        context.setSampleRate (48000.0);
        R_752 sat (context);
        sat.setDCBlockerFc (20.0f);

        // Without a blocker (channel 2) silence gives the cascade's rest value, +4 dB.
        EXPECT_EQ ((double) sat.dcBlocker[0].state, -0.2590427100658417);
        // 1.5848932266235352 is the single-precision +4 dB factor 10^0.2, and the product is
        // formed in float before widening, so the equality can be exact.
        EXPECT_EQ (sat.satStageCascade (0.0, 2), (double) (-0.25904271f * 1.5848932266235352f));

        // With the blocker starting at that value, silence stays exactly silent.
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (sat.satStageCascade (0.0, 0), 0.0) << i;

        double last = 1.0;
        // One second of the constant 0.3 at 48 kHz on channel 1; by the end the blocker must have
        // pulled the output to within 1e-6 of zero.
        for (int i = 0; i < 48000; ++i)
            last = sat.satStageCascade (0.3, 1);

        EXPECT_NEAR (last, 0.0, 1.0e-6);
    }

    // The expected poles match exp(−2π·fc/rate) rounded to float. For 20 Hz at 48 kHz, 2π·20/48000
    // ≈ 0.0026180 and exp(−0.0026180) ≈ 0.997385.
    TEST (R_752, BlockerPoleIsTheSinglePrecisionExponentialOfTheContextRate)
    {
        struct Case
        {
            float fc;
            double rate;
            float pole;
        };
        const Case cases[] = {
            { 20.0f, 48000.0, 0.9973854422569275f },
            { 20.0f, 44100.0, 0.9971545338630676f },
            { 11.0f, 96000.0, 0.9992803335189819f },
            { 3.0f, 44100.0, 0.9995726346969604f },
        };

        for (const auto& c : cases)
        {
            stk::Stk context;
            context.setSampleRate (c.rate);
            R_752 sat (context);

            // The shared cut-off is assigned directly before prepare, which picks it up, as the
            // pole checked next shows; the new value stays in place for later tests.
            kDCBlockerFc = c.fc;
            sat.prepare (specAt (c.rate));
            EXPECT_EQ (sat.dcBlocker[0].coefficient, c.pole) << c.fc << " Hz at " << c.rate;
            // Both blocker channels must get the same pole.
            EXPECT_EQ (sat.dcBlocker[1].coefficient, c.pole);
        }
    }

    TEST (R_752, VolumeIsLimitedAndGlidesOverFiftyMilliseconds)
    {
        struct Case
        {
            float asked;
            double target;
        };
        // Targets are held to [0, 1]: a tiny positive 0.00005, a negative value and NaN all give
        // 0, and 1.7 gives 1.
        const Case cases[] = {
            { 0.00005f, 0.0 },
            { -1.0f, 0.0 },
            { std::nanf (""), 0.0 },
            { 1.7f, 1.0 },
            { 0.5f, 0.5 },
        };

        stk::Stk context;
        context.setSampleRate (48000.0);

        for (const auto& c : cases)
        {
            // A fresh, prepared saturator per case, so no earlier target is left in the smoother.
            R_752 sat (context);
            sat.prepare (specAt (48000.0));
            sat.setVolume (c.asked);
            EXPECT_EQ (sat.volumeSmoother[0].getTargetValue(), c.target) << c.asked;
        }

        R_752 sat (context);
        sat.prepare (specAt (48000.0));
        sat.setVolume (0.5f);

        double x = 0.0;
        // 50 ms at 48 kHz is 2400 samples: after 2399 steps the volume is still below 0.5, and the
        // 2400th step lands exactly on it.
        for (int i = 0; i < 2399; ++i)
            sat.satRender (x, 0);

        EXPECT_LT (sat.volumeSmoother[0].getCurrentValue(), 0.5);
        sat.satRender (x, 0);
        EXPECT_EQ (sat.volumeSmoother[0].getCurrentValue(), 0.5);
    }

    TEST (R_752, PassesAudioUntilAVolumeIsSetAndAtVolumeZero)
    {
        stk::Stk context;
        context.setSampleRate (48000.0);

        juce::AudioBuffer<double> original (3, 256);
        testsignal::fill (original, [] (int ch, int i) { return 0.8 * std::sin (0.05 * i + ch); });

        // Mode −1 is never prepared nor given a volume, while modes 0 and 1 are prepared at volume
        // 0; each must give back the three-channel input bit for bit.
        for (int mode : { -1, 0, 1 }) // -1: freshly constructed
        {
            R_752 sat (context);

            if (mode >= 0)
            {
                sat.prepare (specAt (48000.0));
                sat.setDCBlockerFc (20.0f);
                sat.setSatMode (mode);
                sat.setVolume (0.0f);
            }

            juce::AudioBuffer<double> buffer;
            buffer.makeCopyOf (original);
            renderBlock (sat, buffer);

            for (int ch = 0; ch < 3; ++ch)
                for (int i = 0; i < 256; ++i)
                    ASSERT_EQ (buffer.getSample (ch, i), original.getSample (ch, i)) << "mode " << mode;
        }
    }

    TEST (R_752, AtFullVolumeTheCurveReplacesTheSignalOnTheFirstTwoChannels)
    {
        stk::Stk context;
        context.setSampleRate (48000.0);
        R_752 sat (context);
        sat.prepare (specAt (48000.0));
        sat.setVolume (1.0f);

        juce::AudioBuffer<double> ramp (3, 2400);
        ramp.clear();
        // 2400 silent samples finish the 50 ms glide, so the next block runs at full volume.
        renderBlock (sat, ramp); // glide up on silence

        juce::AudioBuffer<double> buffer (3, 64);
        // A ramp from 0 to 0.63 stays inside the clamp, so the shaped part of the curve is what
        // gets tested.
        testsignal::fill (buffer, [] (int, int i) { return 0.01 * i; });
        renderBlock (sat, buffer);

        for (int i = 0; i < 64; ++i)
        {
            // The expected input is rounded through float before the exact curve is applied. With
            // no mode set, the first two channels follow the clip curve, while channel 2 must pass
            // unchanged.
            const auto x = (double) (float) (0.01 * i);
            EXPECT_NEAR (buffer.getSample (0, i), analyticClip (x), 2.0e-7) << i;
            EXPECT_NEAR (buffer.getSample (1, i), analyticClip (x), 2.0e-7) << i;
            EXPECT_EQ (buffer.getSample (2, i), 0.01 * i);
        }
    }

    TEST (R_752, BlockRenderGivesTheSamplesOfRenderingSampleBySample)
    {
        // Blocks shorter and longer than the inner runs, while the volume
        // glides; one channel at a time and both channels side by side.
        stk::Stk context;
        context.setSampleRate (48000.0);

        for (int mode : { 0, 1 })
            for (bool rough : { false, true })
            {
                // Three identically set saturators: one driven sample by sample as the reference,
                // one through renderBlock per channel, and one through renderChannels on both
                // channels at once.
                R_752 bySample (context), byBlock (context), byPair (context);

                for (auto* sat : { &bySample, &byBlock, &byPair })
                {
                    sat->prepare (specAt (48000.0));
                    sat->setDCBlockerFc (20.0f);
                    sat->setSatMode (mode);
                    sat->setRoughSines (rough);
                    sat->setVolume (0.7f);
                }

                // Carries the sine's phase across blocks, so the signal is continuous from one
                // block to the next.
                int offset = 0;

                // The volume glide (2400 samples) ends inside the block of 2000.
                // A sample too large for single precision in the block of 130
                // drives the sine stages' blocker out of the finite numbers:
                // it must start again from rest there, and only there.
                for (int length : { 1, 64, 130, 512, 7, 2000, 100 })
                {
                    juce::AudioBuffer<double> expected (2, length), actual (2, length), paired (2, length);
                    testsignal::fill (expected, [offset, length] (int ch, int i) {
                        // 1e300 is far beyond the largest float; elsewhere the amplitude of 1.3
                        // also drives the clip curve past its ±1 clamp.
                        return length == 130 && ch == 0 && i == 40 ? 1.0e300 : 1.3 * std::sin (0.03 * (offset + i) + ch);
                    });
                    actual.makeCopyOf (expected);
                    paired.makeCopyOf (expected);
                    offset += length;

                    renderBlock (bySample, expected);

                    for (int ch = 0; ch < 2; ++ch)
                        byBlock.renderBlock (actual.getWritePointer (ch), length, ch);

                    byPair.renderChannels (paired.getArrayOfWritePointers(), 2, length);

                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < length; ++i)
                        {
                            // Compared with sameSaturatedSample, so NaN in both results counts as
                            // a match.
                            ASSERT_TRUE (sameSaturatedSample (actual.getSample (ch, i), expected.getSample (ch, i)))
                                << "mode " << mode << ", block of " << length << ", channel " << ch << ", sample " << i;
                            ASSERT_TRUE (sameSaturatedSample (paired.getSample (ch, i), expected.getSample (ch, i)))
                                << "side by side, mode " << mode << ", block of " << length << ", channel " << ch << ", sample " << i;
                        }
                }
            }
    }

    TEST (R_752, LanesRenderedSideBySideGiveTheSamplesOfEachInTurn)
    {
        // Up to five lanes of three saturators on both channels, with different
        // volumes, sines and curves; lanes on the clip curve render on their
        // own, the others' blockers step side by side, four at most at a time.
        stk::Stk context;
        context.setSampleRate (48000.0);

        for (int otherMode : { 1, 0 })
            for (int numLanes : { 1, 2, 3, 4, 5 })
            {
                R_752 a (context), b (context), c (context), aAlone (context), bAlone (context), cAlone (context);

                for (auto* sat : { &a, &b, &c, &aAlone, &bAlone, &cAlone })
                    sat->prepare (specAt (48000.0));

                for (auto* sat : { &a, &aAlone, &c, &cAlone })
                {
                    sat->setSatMode (1);
                    sat->setVolume (sat == &a || sat == &aAlone ? 0.4f : 0.03f);
                }

                for (auto* sat : { &b, &bAlone })
                {
                    sat->setSatMode (otherMode);
                    sat->setRoughSines (true);
                    sat->setVolume (0.9f);
                }

                // Lanes 0 and 2 are a on channels 1 and 0, lanes 1 and 3 are b in the same way,
                // and lane 4 is c on channel 1. The twins in alone are rendered whole, lane after
                // lane, in this same order.
                R_752* together[] = { &a, &b, &a, &b, &c };
                R_752* alone[] = { &aAlone, &bAlone, &aAlone, &bAlone, &cAlone };
                const int channels[] = { 1, 1, 0, 0, 1 };

                // Past the end of the volume glide (2400 samples), inside a block.
                // In the first block one lane's blocker leaves the finite
                // numbers: the lanes beside it keep their own steps.
                for (int length : { 200, 2300, 64 })
                {
                    juce::AudioBuffer<double> lanes (numLanes, length);
                    testsignal::fill (lanes, [length] (int lane, int i) {
                        return length == 200 && lane == 2 && i == 30 ? 1.0e300 : 0.8 * std::sin (0.07 * i * (lane + 1) + lane);
                    });
                    // A copy of the same input for the one-lane-at-a-time reference.
                    juce::AudioBuffer<double> each (lanes);
                    // Room for five lanes; only the first numLanes are filled and passed.
                    R_752::Lane sideBySide[5];

                    for (int l = 0; l < numLanes; ++l)
                        sideBySide[l] = { together[l], channels[l], lanes.getWritePointer (l) };

                    R_752::renderLanes (sideBySide, numLanes, length);

                    for (int l = 0; l < numLanes; ++l)
                        alone[l]->renderBlock (each.getWritePointer (l), length, channels[l]);

                    for (int l = 0; l < numLanes; ++l)
                        for (int i = 0; i < length; ++i)
                            ASSERT_TRUE (sameSaturatedSample (lanes.getSample (l, i), each.getSample (l, i)))
                                << "other mode " << otherMode << ", " << numLanes << " lanes, lane " << l << ", sample " << i;
                }
            }
    }

    //==============================================================================
    TEST (Soul, ChainsBothCurvesAndTrimsEveryChannel)
    {
        stk::Stk context;
        context.setSampleRate (48000.0);
        Soul soul (context);
        // After prepare, the clip saturator uses mode 0 and the stage saturator mode 1. The shared
        // cut-off is 20 Hz, and the stage blocker's pole equals the 20 Hz, 48 kHz value from the
        // pole test.
        soul.prepare (specAt (48000.0), 0.0f);

        EXPECT_EQ (soul.clipSaturator->satMode, 0);
        EXPECT_EQ (soul.stageSaturator->satMode, 1);
        EXPECT_EQ (kDCBlockerFc.load(), 20.0f);
        EXPECT_EQ (soul.stageSaturator->dcBlocker[1].coefficient, 0.9973854422569275f);

        juce::AudioBuffer<double> buffer (3, 128);
        testsignal::fill (buffer, [] (int ch, int i) { return 0.5 * std::sin (0.02 * i + ch); });
        juce::AudioBuffer<double> original;
        original.makeCopyOf (buffer);
        soul.process (buffer);

        // At volume 0 only the -0.1 dB trim is heard.
        const auto trim = std::pow (10.0, -0.1 / 20.0);
        // −0.1 dB is a factor of 10^−0.005 ≈ 0.98855; with no volume set, every channel, the third
        // included, is only scaled by it.
        for (int ch = 0; ch < 3; ++ch)
            for (int i = 0; i < 128; ++i)
                ASSERT_NEAR (buffer.getSample (ch, i), original.getSample (ch, i) * trim, 1.0e-7);

        // The block form is the same stage.
        Soul twin (context);
        twin.prepare (specAt (48000.0));
        // Both instances get the same volumes and then the same six blocks, so the buffer and
        // AudioBlock forms of process must agree bit for bit.
        for (auto* s : { &soul, &twin })
        {
            s->clipSaturator->setVolume (0.6f);
            s->stageSaturator->setVolume (0.3f);
        }

        juce::AudioBuffer<double> a (3, 512), b (3, 512);
        for (int block = 0; block < 6; ++block)
        {
            testsignal::fill (a, [block] (int ch, int i) { return 0.9 * std::sin (0.01 * (block * 512 + i) + ch); });
            b.makeCopyOf (a);
            juce::dsp::AudioBlock<double> view (b);
            soul.process (a);
            twin.process (view);

            for (int ch = 0; ch < 3; ++ch)
                for (int i = 0; i < 512; ++i)
                    ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i));
        }
    }

    TEST (Soul, ATrimAtOrBelowMinusHundredDecibelsSilences)
    {
        stk::Stk context;
        Soul soul (context);
        soul.prepare (specAt (44100.0));

        // A trim moved between blocks takes effect at the next block.
        for (const auto trim : { -0.1f, -100.0f, -6.0f })
        {
            // trimDb is written directly between blocks, and each whole block is checked at one
            // gain, so the new trim applies from its first sample with no glide.
            soul.trimDb = trim;
            juce::AudioBuffer<double> buffer (2, 32);
            testsignal::fill (buffer, [] (int, int) { return 0.7; });
            soul.process (buffer);

            // The expected gain is computed in float and widened: at −6 dB, 10^−0.3 ≈ 0.501, so
            // 0.7 becomes about 0.351. At −100 dB the expected gain is exactly 0 rather than
            // 10^−5.
            const auto gain = trim > -100.0f ? (double) std::pow (10.0f, 0.05f * trim) : 0.0;

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 32; ++i)
                    ASSERT_NEAR (buffer.getSample (ch, i), 0.7 * gain, 1.0e-7) << "trim " << trim;
        }
    }

    TEST (R_752, InstancesPreparedOnSeveralThreadsShareTheCutOffSafely)
    {
        std::vector<std::thread> threads;

        for (int t = 0; t < 4; ++t)
        {
            // Four threads each build and prepare 200 Soul and R_752 pairs. Even threads set the
            // cut-off to 11 Hz and odd ones to 20 Hz, all on the one shared kDCBlockerFc.
            threads.emplace_back ([t] {
                stk::Stk context;
                context.setSampleRate (48000.0);

                for (int i = 0; i < 200; ++i)
                {
                    Soul soul (context);
                    soul.prepare (specAt (48000.0));
                    R_752 inheriting (context);
                    inheriting.prepare (specAt (48000.0));
                    inheriting.setDCBlockerFc (t % 2 == 0 ? 11.0f : 20.0f);
                }
            });
        }

        for (auto& t : threads)
            t.join();

        const auto last = kDCBlockerFc.load();
        // After the joins, the shared value must be one of the two cut-offs written, not any other
        // value.
        EXPECT_TRUE (last == 11.0f || last == 20.0f);
    }
}
