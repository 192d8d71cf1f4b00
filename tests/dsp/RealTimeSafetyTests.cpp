/*
 * Builds every processing block of the library, prepared for 48 kHz stereo with blocks of up to
 * 512 samples, and wraps each behind one callable on a double buffer. The first test streams
 * twenty blocks of music through all stages in turn on one shared buffer. It counts heap
 * allocations around each stage and around a float round trip of the buffer. The second test gives
 * each stage its own buffer and warms it for 40 blocks. It then slips NaN or an infinity into
 * block 40 and requires the next four blocks to come out finite.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

#include "support/AllocationCounter.h"
#include "SignalTestUtils.h"
#include "dsp/BufferConversion.h"
#include "dsp/MDelayLine.h"
#include "dsp/MDelayLine2.h"
#include "dsp/MSIIR.h"
#include "dsp/MasterGain.h"
#include "dsp/MixUtil.h"
#include "dsp/R752.h"
#include "dsp/RIZ5500.h"
#include "dsp/Soul.h"

namespace
{
    // The largest block any stage is prepared for; the first test also sends 256- and 170-sample
    // blocks under this limit.
    constexpr int chainBlockSize = 512;
    const juce::dsp::ProcessSpec chainSpec { 48000.0, (juce::uint32) chainBlockSize, 2 };

    // Calls the saturator's own per-sample render member pointer on every sample in place, channel
    // by channel, the way an owner drives an R_752.
    void renderEachSample (R_752& saturator, juce::AudioBuffer<double>& b)
    {
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            for (int i = 0; i < b.getNumSamples(); ++i)
                (saturator.*saturator.render) (b.getWritePointer (ch)[i], ch);
    }

    // Every block of this library, prepared and set up as an owner would, each
    // behind one "process a block" call.
    struct PreparedBlocks
    {
        PreparedBlocks()
        {
            context.setSampleRate (chainSpec.sampleRate);

            peak.frequency[0] = peak.frequency[1] = 800.0f;
            peak.gain[0] = peak.gain[1] = 2.0f;
            peak.prepare (chainSpec);
            lowPass.prepare (chainSpec);

            for (auto* sat : { &clip, &sine })
            {
                sat->prepare (chainSpec);
                sat->setDCBlockerFc (20.0f);
            }

            sine.setSatMode (1);
            clip.setVolume (1.0f);
            sine.setVolume (1.0f);

            soul.prepare (chainSpec);
            // Half volume on both inner saturators, so Soul's curves act on the signal rather than
            // only its trim.
            soul.clipSaturator->setVolume (0.5f);
            soul.stageSaturator->setVolume (0.5f);

            bell.prepare (chainSpec);
            bell.setCutoffFrequency (18.0);
            bell.setResonance (1.41);
            bell.baseGain = 1.377;
            bell.driftAmount = 1.6;
            // Runs the timer step once by hand with the block's own timer id, so its effect is in
            // place before the first block without a running timer.
            bell.timerCallback (bell.timerId);

            gain.targetGain = 0.5;

            // Set before prepare; 0.002 s is 96 samples at 48 kHz.
            lookAhead.delayTime = 0.002f;
            lookAhead.prepare (chainSpec);
            lookAhead.bypassed = false;

            compensation.prepare (chainSpec);
            compensation.delay[0] = 7.0;
            compensation.delay[1] = 7.0;

            mixer.prepare (chainSpec);
            mixer.setWetMixProportion (0.7);
            // Sized once here: makeCopyOf with avoidReallocating true then reuses this memory for
            // every block of up to 512 samples, so the mixer stage needs no new memory per block.
            dry.setSize (2, chainBlockSize);
        }

        // Each lambda captures this, so the returned list stays valid only while this
        // PreparedBlocks lives at its address.
        std::vector<std::pair<const char*, std::function<void (juce::AudioBuffer<double>&)>>> all()
        {
            return {
                { "MSIIR peak", [this] (auto& b) { peak.process (b); } },
                { "MSIIR low-pass block", [this] (auto& b) { juce::dsp::AudioBlock<double> v (b); lowPass.process (v); } },
                { "R_752 clip", [this] (auto& b) { renderEachSample (clip, b); } },
                { "R_752 sine", [this] (auto& b) { renderEachSample (sine, b); } },
                { "Soul", [this] (auto& b) { soul.process (b); } },
                { "RIZ5500", [this] (auto& b) {
                     for (int ch = 0; ch < b.getNumChannels(); ++ch)
                         for (int i = 0; i < b.getNumSamples(); ++i)
                             b.setSample (ch, i, bell.processSample (ch, b.getSample (ch, i)));
                     bell.snapToZero();
                 } },
                { "MasterGain", [this] (auto& b) { gain.process (b); } },
                { "MDelayLine", [this] (auto& b) { lookAhead.process (b); } },
                { "MDelayLine2", [this] (auto& b) { compensation.process (b); } },
                { "DSPMixer", [this] (auto& b) { dry.makeCopyOf (b, true); mixer.mix (dry, b); } },
            };
        }

        stk::Stk context;
        MSIIR peak { MSIIR::peak }, lowPass { MSIIR::lowPass };
        R_752 clip { context }, sine { context };
        Soul soul { context };
        RIZ5500<double> bell { "TXTR" };
        MasterGain gain;
        MDelayLine lookAhead;
        MDelayLine2 compensation;
        DSPMixer mixer;
        juce::AudioBuffer<double> dry;
    };

    void fillMusic (juce::AudioBuffer<double>& b, int block)
    {
        const auto n = b.getNumSamples();
        testsignal::fill (b, [block, n] (int ch, int i) { return 0.6 * std::sin (0.013 * (block * n + i) + ch); });
    }

    //==============================================================================
    TEST (RealTime, NoBlockAllocatesWhileProcessingAfterPreparation)
    {
        if (! testutil::AllocationCounter::isAvailable())
            GTEST_SKIP() << "allocations are not counted under a sanitizer";

        PreparedBlocks blocks;
        auto stages = blocks.all();
        juce::AudioBuffer<double> buffer (2, chainBlockSize);
        juce::AudioBuffer<float> hostBlock (2, chainBlockSize);

        testutil::AllocationCounter counter;

        for (int block = 0; block < 20; ++block)
        {
            // Shorter blocks than prepared, as hosts send them.
            const auto n = block % 3 == 0 ? chainBlockSize : chainBlockSize / (block % 3 + 1);
            // A view on buffer's own channel pointers with n samples: no samples are copied, and
            // the stages see the shorter length. Block 1 gets 512/2 = 256 samples, block 2 gets
            // 512/3 = 170, and every third block gets the full 512.
            juce::AudioBuffer<double> view (buffer.getArrayOfWritePointers(), 2, n);
            fillMusic (view, block);

            // The same view passes through every stage in order, so each stage processes the
            // previous one's output.
            for (auto& [name, process] : stages)
            {
                // Restarted per stage, so a nonzero count names the one stage that allocated.
                counter.restart();
                process (view);
                ASSERT_EQ (counter.count(), 0) << name;
            }

            counter.restart();
            // The full 512-sample buffer makes a double-to-float-to-double round trip into
            // hostBlock, which was sized before counting began.
            convertDoubleBufferToFloat (buffer, hostBlock);
            convertFlaotBufferToDouble (hostBlock, buffer);
            ASSERT_EQ (counter.count(), 0) << "buffer conversion";
        }
    }

    // The delay lines' delays are shorter than the rest of the block, so they too
    // have handed the bad sample on before the next block.
    TEST (RealTime, OneNonFiniteSampleSpoilsAtMostTheBlockItArrivesIn)
    {
        // A fresh PreparedBlocks for each bad value, so state spoiled by one value never carries
        // into the next.
        for (auto bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity() })
        {
            PreparedBlocks blocks;

            // Stages run one at a time, each on its own buffer, so a bad sample passing through
            // one stage cannot reach another.
            for (auto& [name, process] : blocks.all())
            {
                juce::AudioBuffer<double> buffer (2, chainBlockSize);

                for (int block = 0; block < 40; ++block) // let the volume ramps settle
                {
                    fillMusic (buffer, block);
                    process (buffer);
                }

                fillMusic (buffer, 40);
                // Left channel at sample 200, right at 201 of block 40; block 40 itself is not
                // checked.
                buffer.setSample (0, 200, bad);
                buffer.setSample (1, 201, bad);
                process (buffer);

                for (int block = 41; block < 45; ++block)
                {
                    fillMusic (buffer, block);
                    process (buffer);

                    // Any non-finite output in blocks 41 to 44 fails, naming the stage, the bad
                    // value and the block.
                    ASSERT_TRUE (testsignal::allFinite (buffer)) << name << " with " << bad << ", block " << block;
                }
            }
        }
    }
}
