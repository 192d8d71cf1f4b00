/*
 * Exercises the smaller DSP utilities: Stk sample-rate notification, float/double buffer
 * conversion, MasterGain's per-block ramp, the MDelayLine and MDelayLine2 delays, and DSPMixer.
 * The delay tests feed a ramp whose value encodes both time and channel (1 + t + 1000·ch). Because
 * that value is never zero, any output sample identifies exactly which input sample it came from,
 * and a zero can only be silence that was never written. The mixer tests check DSPMixer's settled
 * proportions and compare it bit for bit with juce::dsp::DryWetMixer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "support/AllocationCounter.h"
#include "SignalTestUtils.h"
#include "dsp/BufferConversion.h"
#include "dsp/MDelayLine.h"
#include "dsp/MDelayLine2.h"
#include "dsp/MasterGain.h"
#include "dsp/MixUtil.h"
#include "dsp/Stk.h"

namespace
{
    // Appends its id together with the new and old rate to a shared log, so the order of calls
    // across clients can be checked.
    struct RecordingClient : stk::DSPClient
    {
        RecordingClient (std::vector<std::pair<int, std::pair<double, double>>>& l, int i) : log (l),
                                                                                             id (i) {}

        void sampleRateChanged (double newRate, double oldRate) override { log.push_back ({ id, { newRate, oldRate } }); }

        std::vector<std::pair<int, std::pair<double, double>>>& log;
        int id;
    };

    TEST (Stk, TellsClientsInOrderOfRealChangesOnly)
    {
        stk::Stk context;
        EXPECT_EQ (context.sampleRate, 44100.0);

        std::vector<std::pair<int, std::pair<double, double>>> log;
        RecordingClient first (log, 1), second (log, 2);
        context.clients = { &first, &second };

        // Zero, a negative rate, the unchanged 44100 and NaN must all be ignored without notifying
        // anyone.
        for (auto ignored : { 0.0, -48000.0, 44100.0, std::nan ("") })
            context.setSampleRate (ignored);

        EXPECT_TRUE (log.empty());
        EXPECT_EQ (context.sampleRate, 44100.0);

        context.setSampleRate (96000.0);
        EXPECT_EQ (context.sampleRate, 96000.0);
        ASSERT_EQ (log.size(), 2u);
        // Clients are told in list order and receive both the new rate and the previous one.
        EXPECT_EQ (log[0], std::make_pair (1, std::make_pair (96000.0, 44100.0)));
        EXPECT_EQ (log[1], std::make_pair (2, std::make_pair (96000.0, 44100.0)));
    }

    //==============================================================================
    TEST (BufferConversion, ConvertsEveryChannelAndSampleBothWays)
    {
        juce::AudioBuffer<float> floats (3, 5);
        for (int ch = 0; ch < 3; ++ch)
            for (int i = 0; i < 5; ++i)
                floats.setSample (ch, i, 0.1f * (float) (ch * 5 + i) - 0.7f);

        const auto doubles = convertFlaotBufferToDouble (floats);
        ASSERT_EQ (doubles.getNumChannels(), 3);
        ASSERT_EQ (doubles.getNumSamples(), 5);

        for (int ch = 0; ch < 3; ++ch)
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ (doubles.getSample (ch, i), (double) floats.getSample (ch, i));

        juce::AudioBuffer<double> precise (2, 3);
        precise.clear();
        precise.setSample (0, 0, 0.1);
        precise.setSample (1, 2, 1.0 / 3.0);
        const auto rounded = convertDoubleBufferToFloat (precise);
        // Double to float rounds to the nearest float. The untouched sample stays exactly zero.
        EXPECT_EQ (rounded.getSample (0, 0), 0.1f);
        EXPECT_EQ (rounded.getSample (1, 2), 1.0f / 3.0f);
        EXPECT_EQ (rounded.getSample (0, 1), 0.0f);
    }

    TEST (BufferConversion, AnEmptySourceGivesAnEmptyBufferFlaggedClear)
    {
        // Zero channels or zero samples. Both forms must produce an empty result flagged as
        // cleared.
        for (auto size : { std::make_pair (0, 64), std::make_pair (2, 0) })
        {
            juce::AudioBuffer<float> source (size.first, size.second);
            const auto converted = convertFlaotBufferToDouble (source);
            EXPECT_EQ (converted.getNumChannels(), size.first);
            EXPECT_EQ (converted.getNumSamples(), size.second);
            EXPECT_TRUE (converted.hasBeenCleared());

            juce::AudioBuffer<double> destination (2, 512);
            destination.setSample (0, 0, 1.0);
            // The destination form shrinks a 512-sample buffer holding data down to the source's
            // length and marks it cleared.
            convertFlaotBufferToDouble (source, destination);
            EXPECT_EQ (destination.getNumSamples(), size.second);
            EXPECT_TRUE (destination.hasBeenCleared());
        }
    }

    TEST (BufferConversion, DestinationFormsReuseABufferSizedBeforehand)
    {
        if (! testutil::AllocationCounter::isAvailable())
            GTEST_SKIP() << "allocations are not counted under a sanitizer";

        juce::AudioBuffer<float> hostBlock (2, 512);
        // Sized for the longest block, so every later length fits in the existing storage.
        juce::AudioBuffer<double> chain (2, 512);
        hostBlock.setSample (1, 100, 0.5f);

        testutil::AllocationCounter counter;

        for (auto length : { 512, 64, 1, 300 })
        {
            // Wraps the host block's channel pointers without copying, with a length that changes
            // on each pass.
            juce::AudioBuffer<float> hostView (hostBlock.getArrayOfWritePointers(), 2, length);
            convertFlaotBufferToDouble (hostView, chain);
            ASSERT_EQ (chain.getNumSamples(), length);
            convertDoubleBufferToFloat (chain, hostView);
        }

        EXPECT_EQ (counter.count(), 0);
        // The last pass has length 300, which includes sample 100, so the round trip carries 0.5
        // back exactly.
        EXPECT_EQ (chain.getSample (1, 100), 0.5);
    }

    //==============================================================================
    TEST (MasterGain, RampsFromTheLastBlocksTargetAndThenHoldsIt)
    {
        MasterGain gain;
        gain.targetGain = 2.0;

        juce::AudioBuffer<double> ones (2, 100);
        testsignal::fill (ones, [] (int, int) { return 1.0; });
        gain.process (ones);

        for (int ch = 0; ch < 2; ++ch)
        {
            // The ramp starts from the previous gain of 0. Sample i gets 0 + (2 − 0)·i/100, so
            // sample 99 gets 1.98 instead of the target.
            EXPECT_EQ (ones.getSample (ch, 0), 0.0);
            for (int i = 0; i < 100; ++i)
                EXPECT_NEAR (ones.getSample (ch, i), 2.0 * i / 100.0, 1.0e-12) << i;
        }

        // After a block the target becomes the starting point for the next ramp.
        EXPECT_EQ (gain.previousGain.load(), 2.0);

        testsignal::fill (ones, [] (int, int) { return 1.0; });
        gain.process (ones);

        for (int i = 0; i < 100; ++i)
            ASSERT_EQ (ones.getSample (1, i), 2.0);

        // Down again: the ramp ends one step short of the new target.
        gain.targetGain = 1.0;
        testsignal::fill (ones, [] (int, int) { return 1.0; });
        gain.process (ones);
        EXPECT_EQ (ones.getSample (0, 0), 2.0);
        // The ramp goes from 2 to 1 in steps of 0.01, so sample 99 is 2 − 0.99 = 1.01.
        EXPECT_NEAR (ones.getSample (0, 99), 1.01, 1.0e-12);
    }

    TEST (MasterGain, ABufferFlaggedClearIsLeftAloneButTheRampStillMoves)
    {
        MasterGain gain;
        gain.targetGain = 0.5;

        juce::AudioBuffer<double> silent (2, 64);
        silent.clear();
        gain.process (silent);

        // The buffer is not touched, so it keeps its cleared flag, yet previousGain still advances
        // to the target.
        EXPECT_TRUE (silent.hasBeenCleared());
        EXPECT_EQ (gain.previousGain.load(), 0.5);

        juce::AudioBuffer<double> empty (2, 0);
        gain.targetGain = 0.25;
        // A block with no samples also advances previousGain.
        gain.process (empty);
        EXPECT_EQ (gain.previousGain.load(), 0.25);
    }

    //==============================================================================
    // Feeds a ramp through a delay in blocks of the given sizes and returns the output.
    template <typename Line>
    std::vector<std::vector<double>> runInBlocks (Line& line, const std::vector<int>& blockSizes, int numChannels)
    {
        // One growing vector per channel, so output can be checked against absolute time
        // regardless of block boundaries.
        std::vector<std::vector<double>> out ((size_t) numChannels);
        int t = 0;

        for (auto n : blockSizes)
        {
            juce::AudioBuffer<double> block (numChannels, n);
            // The t captured for each block keeps the ramp continuous across blocks.
            testsignal::fill (block, [t] (int ch, int i) { return 1.0 + (t + i) + 1000.0 * ch; });
            line.process (block);

            for (int ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < n; ++i)
                    out[(size_t) ch].push_back (block.getSample (ch, i));

            t += n;
        }

        return out;
    }

    // Expected output: zero for the first delay samples, then the input shifted by delay.
    double delayedRamp (int t, int delay, int ch) { return t < delay ? 0.0 : 1.0 + (t - delay) + 1000.0 * ch; }

    TEST (MDelayLine, DelaysEveryChannelAcrossBlocksThatWrapTheRing)
    {
        struct Case
        {
            float seconds;
            double rate;
            int maxBlock;
            int expectedDelay;
            std::vector<int> blocks;
        };
        // The delay is seconds·rate cut to whole samples: 0.002·48000 = 96, 0.002·44100 = 88.2
        // gives 88, and 0.0001·48000 = 4.8 gives 4. Irregular block sizes, including single
        // samples, wrap the ring at different offsets.
        const std::vector<Case> cases = {
            { 0.002f, 48000.0, 128, 96, { 128, 100, 1, 128, 77, 128, 128, 5, 128, 128, 64 } },
            { 0.002f, 44100.0, 32, 88, { 32, 32, 7, 32, 32, 32, 31, 32, 32, 32, 32, 3 } },
            { 0.0f, 48000.0, 64, 0, { 64, 10, 64 } },
            { 0.0001f, 48000.0, 2, 4, { 2, 1, 2, 2, 2, 1, 2, 2 } },
        };

        for (const auto& c : cases)
        {
            MDelayLine line;
            line.delayTime = c.seconds;
            line.prepare ({ c.rate, (juce::uint32) c.maxBlock, 2 });
            // A freshly prepared line is still bypassed, as the next test shows, so bypass is
            // turned off explicitly.
            line.bypassed = false;
            EXPECT_EQ (line.delaySamples, c.expectedDelay);

            const auto out = runInBlocks (line, c.blocks, 2);

            for (int ch = 0; ch < 2; ++ch)
                for (size_t t = 0; t < out[(size_t) ch].size(); ++t)
                    ASSERT_EQ (out[(size_t) ch][t], delayedRamp ((int) t, c.expectedDelay, ch)) << c.expectedDelay << " at " << t;
        }
    }

    TEST (MDelayLine, LeavesAudioAloneWhileBypassedAndRestartsOnAFreshPrepare)
    {
        MDelayLine line;
        line.delayTime = 0.001f;
        line.prepare ({ 48000.0, 64, 2 });

        // Bypass has not been turned off, so the output equals the input (delay 0).
        const auto untouched = runInBlocks (line, { 64, 64 }, 2);
        for (size_t t = 0; t < 128; ++t)
            ASSERT_EQ (untouched[1][t], delayedRamp ((int) t, 0, 1));

        line.bypassed = false;
        runInBlocks (line, { 64, 64, 64 }, 2);
        line.delayTime = 0.0005f;
        // Re-preparing with 0.0005 s gives 24 samples. The output below then starts with 24 zeros,
        // so the earlier history is dropped.
        line.prepare (line.spec);
        EXPECT_EQ (line.delaySamples, 24);

        const auto out = runInBlocks (line, { 64, 64 }, 2);
        for (size_t t = 0; t < 128; ++t)
            ASSERT_EQ (out[0][t], delayedRamp ((int) t, 24, 0));
    }

    //==============================================================================
    TEST (MDelayLine2, DelaysEachOfTheFirstTwoChannelsByItsOwnWholeSamples)
    {
        struct Case
        {
            double d0;
            double d1;
            int expected0;
            int expected1;
        };
        // Delays are cut to whole samples (17.9 gives 17), held within the ring (5000 gives 999),
        // and negative values give 0.
        const Case cases[] = {
            { 0.0, 0.0, 0, 0 },
            { 3.0, 17.9, 3, 17 },
            { 999.0, 1.0, 999, 1 },
            { 5000.0, -2.0, 999, 0 }, // kept inside the one-second ring
        };

        for (const auto& c : cases)
        {
            MDelayLine2 line;
            EXPECT_EQ (line.bufferLength, 501);
            line.prepare ({ 1000.0, 64, 3 });
            // prepare resizes the ring to one second at 1000 Hz, replacing the default of 501.
            EXPECT_EQ (line.bufferLength, 1000);
            line.delay[0] = c.d0;
            line.delay[1] = c.d1;

            // 40 blocks of 64 samples make 2560 samples, more than twice the ring, so the reads
            // wrap repeatedly.
            const std::vector<int> blocks (40, 64);
            const auto out = runInBlocks (line, blocks, 3);

            for (size_t t = 0; t < out[0].size(); ++t)
            {
                ASSERT_EQ (out[0][t], delayedRamp ((int) t, c.expected0, 0)) << c.d0 << " at " << t;
                ASSERT_EQ (out[1][t], delayedRamp ((int) t, c.expected1, 1)) << c.d1 << " at " << t;
                // A third channel passes through undelayed.
                ASSERT_EQ (out[2][t], delayedRamp ((int) t, 0, 2)) << "third channel at " << t;
            }
        }
    }

    TEST (MDelayLine2, ARingSizedForTheLongestDelayReadsWhatTheOneSecondRingReads)
    {
        // Delays that move between blocks read history written before the
        // move; up to the longest named delay both rings hold it.
        MDelayLine2 oneSecond, shortRing;
        oneSecond.prepare ({ 1000.0, 64, 2 });
        shortRing.prepare ({ 1000.0, 64, 2 }, 40);
        // The ring holds the longest delay plus one sample: 40 gives 41.
        EXPECT_EQ (shortRing.bufferLength, 41);

        // Delays jump between 0 and the maximum, and channel 1 gets 40 − d, so both channels move
        // in opposite directions at the same time.
        const double delays[] = { 0.0, 40.0, 17.0, 40.0, 33.0, 1.0, 40.0, 0.0, 25.0 };
        int t = 0;

        for (auto d : delays)
        {
            // The 64-sample block is longer than the 41-sample ring, and the 7-sample block shifts
            // later block edges.
            for (auto n : { 64, 7, 40 })
            {
                juce::AudioBuffer<double> a (2, n), b (2, n);
                testsignal::fill (a, [t] (int ch, int i) { return 1.0 + (t + i) + 1000.0 * ch; });
                b.makeCopyOf (a);

                for (auto* line : { &oneSecond, &shortRing })
                {
                    line->delay[0] = d;
                    line->delay[1] = 40.0 - d;
                }

                oneSecond.process (a);
                shortRing.process (b);

                // Blocks longer than the short ring and delays up to its end:
                // each sample is the input written that many samples before.
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < n; ++i)
                    {
                        // The expected value is computed from input time, independently of either
                        // ring.
                        const auto from = t + i - (int) (ch == 0 ? d : 40.0 - d);
                        const auto written = from < 0 ? 0.0 : 1.0 + from + 1000.0 * ch;
                        ASSERT_EQ (a.getSample (ch, i), written) << "delay " << d << " at " << t + i;
                        ASSERT_EQ (b.getSample (ch, i), a.getSample (ch, i)) << "delay " << d << " at " << t + i;
                    }

                t += n;
            }
        }
    }

    //==============================================================================
    TEST (DSPMixer, SettlesOnTheSineRuleProportionsOfWetAndDry)
    {
        const double quarterTurn = 0.5 * juce::MathConstants<double>::pi;

        for (auto wetShare : { 0.0, 0.25, 0.5, 0.8, 1.0 })
        {
            for (auto channels : { 1, 2 })
            {
                DSPMixer mixer;
                mixer.prepare ({ 48000.0, 256, (juce::uint32) channels });
                mixer.setWetMixProportion (wetShare);

                juce::AudioBuffer<double> dry (channels, 256), main (channels, 256);

                // 20 blocks of 256 samples at 48 kHz make about 107 ms, beyond the volume ramps,
                // so the last sample reflects settled volumes.
                for (int block = 0; block < 20; ++block) // 100 ms: past the 50 ms volume ramps
                {
                    testsignal::fill (dry, [] (int, int) { return 1.0; });
                    testsignal::fill (main, [] (int ch, int) { return 0.5 + ch; });
                    // Mixes the dry buffer into main, which carries the wet signal and receives
                    // the result.
                    mixer.mix (dry, main);
                }

                for (int ch = 0; ch < channels; ++ch)
                {
                    // sin² proportions. At a share of 0.5 both volumes are 0.5, so channel 1 gives
                    // 1.5·0.5 + 0.5 = 1.25.
                    const auto wetVolume = std::pow (std::sin (quarterTurn * wetShare), 2.0);
                    const auto dryVolume = std::pow (std::sin (quarterTurn * (1.0 - wetShare)), 2.0);
                    const auto expected = (0.5 + ch) * wetVolume + dryVolume;
                    EXPECT_NEAR (main.getSample (ch, 255), expected, 1.0e-12) << wetShare << " channel " << ch;
                }
            }
        }
    }

    TEST (DSPMixer, GivesTheFrameworkMixersSamplesToTheBitThroughChangesOfShareAndTheirRamps)
    {
        // Wholly wet, partly dry, back to wholly wet (its 50 ms ramp spans many
        // blocks), then settled; signed zeros among the wet samples, where
        // adding the dry share's zero product can still change a bit.
        const juce::dsp::ProcessSpec spec { 48000.0, 100, 2 };
        DSPMixer mixer;
        mixer.prepare (spec);

        // The reference uses the same sin6dB rule, no wet latency and the same spec, so any
        // difference comes from the mixing arithmetic.
        juce::dsp::DryWetMixer<double> reference { 0 };
        reference.setMixingRule (juce::dsp::DryWetMixingRule::sin6dB);
        reference.setWetLatency (0.0);
        reference.prepare (spec);

        juce::AudioBuffer<double> dry (2, 100), main (2, 100), expected (2, 100);

        for (int block = 0; block < 80; ++block)
        {
            SCOPED_TRACE (block);

            // The share changes at blocks 10 and 20. At 48 kHz a 50 ms ramp lasts 2400 samples, or
            // 24 blocks of 100, so the later blocks cover both a ramp in progress and settled
            // mixing.
            if (block == 10 || block == 20)
            {
                const auto share = block == 10 ? 0.6 : 1.0;
                mixer.setWetMixProportion (share);
                reference.setWetMixProportion (share);
            }

            testsignal::fill (dry, [block] (int ch, int i) { return std::sin (0.01 * (block * 100 + i) + ch) * 0.8; });
            testsignal::fill (main, [block] (int ch, int i) {
                // Every seventh wet sample is a signed zero, −0.0 on channel 0 and +0.0 on channel
                // 1.
                return i % 7 == 0 ? (ch == 0 ? -0.0 : 0.0) : std::cos (0.013 * (block * 100 + i) + ch) * 0.5;
            });
            expected.makeCopyOf (main);

            mixer.mix (dry, main);

            juce::dsp::AudioBlock<double> wet (expected);
            reference.pushDrySamples (juce::dsp::AudioBlock<const double> (dry));
            reference.mixWetSamples (wet);

            for (int ch = 0; ch < 2; ++ch)
                EXPECT_EQ (std::memcmp (main.getReadPointer (ch), expected.getReadPointer (ch), 100 * sizeof (double)), 0)
                    << "channel " << ch;
        }
    }
}
