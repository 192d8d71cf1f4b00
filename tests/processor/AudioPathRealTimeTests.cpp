/*
 * Checks that a prepared processor is fit for an audio thread. processBlock must make no heap
 * allocation across a grid of settings and block sizes, in both double and float, and
 * processBlockBypassed must make none either. NaN or infinite input must leave no non-finite
 * output once clean audio follows. Silence after a signal must produce no subnormal samples, and
 * the first seconds of callbacks on a fresh thread must take no page fault. Each test sets
 * parameters on an AudioPathRig before prepare, then streams audio through it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "support/AllocationCounter.h"
#include "AudioPathRig.h"

using namespace audiotest;

namespace
{
    // Shrinks or regrows the buffer to numSamples with avoidReallocating set, so later sizes reuse
    // the same memory, then writes values in [-0.4, 0.4) to every channel.
    template <typename Sample>
    void fill (juce::AudioBuffer<Sample>& buffer, int numSamples, juce::Random& random)
    {
        buffer.setSize (buffer.getNumChannels(), numSamples, false, false, true);

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, (Sample) (0.8 * random.nextDouble() - 0.4));
    }

    // Returns the total allocations counted inside processBlock calls only, because each
    // AllocationCounter is created after fill. The sizes sit on and around powers of two, down to
    // a single sample. Any size above the prepared maximum is skipped so the host contract is
    // kept. The channel count is the larger of the input and output totals, so side-chain channels
    // are fed too.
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
    // pSCBtn is set once before prepare and stays at 1 for every combination below.
    rig.set (pSCBtn, 1.0f);
    rig.prepare (44100.0, maximum);
    auto& p = rig.processor();
    juce::Random random (23);

    // 2·2·2·2·3·2·3 = 288 combinations, each streamed through 21 block sizes in double and then in
    // float, all on one prepared processor.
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
                                // Bypass is tied to Hammer 2, so the bypass parameter is covered
                                // without a further nested loop.
                                rig.set (pBypassBtn, (float) (hammer == 2));

                                // ASSERT stops at the first combination that allocates, and the
                                // scoped trace names it.
                                ASSERT_EQ (allocationsAcrossBlockSizes<double> (p, maximum, random), 0);
                                ASSERT_EQ (allocationsAcrossBlockSizes<float> (p, maximum, random), 0);
                            }

    // A separate 4-channel float block goes through processBlockBypassed, the host-bypass entry,
    // which the grid above never calls.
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
    // Each case puts the bad value into a different path: plain, oversampled with look-ahead, half
    // dry, and with the bypass parameter on.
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

        // Both bad samples fall inside the single 256-sample block, one on each channel at
        // different positions.
        auto poisoned = sine (2, 256, 500.0, 48000.0, 0.5);
        poisoned[0][10] = c.bad;
        poisoned[1][200] = c.bad;
        // The poisoned signal is also passed as side-chain input, in float, so both inputs carry
        // the bad values.
        rig.run (poisoned, 256, true, poisoned);

        for (bool floatHost : { false, true })
        {
            // One second of clean sine follows, first in double and then in float, on the same
            // rig. The whole output must be finite.
            const auto after = rig.run (sine (2, 48000, 500.0, 48000.0, 0.5), 256, floatHost);

            for (const auto& channel : after)
                for (size_t i = 0; i < channel.size(); ++i)
                    ASSERT_TRUE (std::isfinite (channel[i])) << "sample " << i;

            // An RMS above 0.01 over the second half shows the path still passes the sine and has
            // not gone silent; a clean 0.5 sine has an RMS near 0.35.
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

        // Half a second of noise leaves the oversamplers, look-ahead and filters holding decaying
        // state; the five seconds of silence after it is what gets inspected.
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
                    // A float subnormal widened to double is a normal double, so the check above
                    // alone cannot catch it; the float host's samples are therefore also
                    // classified as float.
                    ASSERT_NE (std::fpclassify ((float) channel[i]), FP_SUBNORMAL) << "sample " << i;
                }
            }
        }
    }
}

namespace
{
    // Sums minor and major faults for the calling thread only, via RUSAGE_THREAD, so faults on the
    // test's main thread are not counted.
    long threadPageFaults() noexcept
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return usage.ru_minflt + usage.ru_majflt;
    }

    // Writes the stack below the caller, so the calls after it find it mapped.
    __attribute__ ((noinline)) void walkStack()
    {
        // 256 KiB written every 512 bytes touches each page of any size of 512 bytes or more.
        // Volatile keeps the compiler from dropping the writes.
        volatile char stack[256 * 1024];

        for (size_t i = 0; i < sizeof (stack); i += 512)
            stack[i] = 0;
    }

    // Page faults on a thread of its own over the first seconds of callbacks.
    // The thread's stack is walked first: a host's audio thread grows its own
    // stack, what is counted is memory the processor first touches there.
    long faultsOverFirstCallbacks (PluginProcessor& processor, int blockSize, int numSamples)
    {
        long faults = -1;

        std::thread audio ([&] {
            walkStack();

            // The buffer and MidiBuffer are allocated and cleared before the first fault reading,
            // so only what processBlock touches is measured.
            const auto channels = juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
            juce::AudioBuffer<float> buffer (channels, blockSize);
            buffer.clear();
            juce::MidiBuffer midi;
            juce::Random random (5);
            const auto before = threadPageFaults();

            // The block count rounds up to whole blocks. For example, 3·48000 = 144000 samples in
            // blocks of 8192 gives 18 calls.
            for (int done = 0; done < numSamples; done += blockSize)
            {
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (c, i, (float) (0.5 * random.nextDouble() - 0.25));

                processor.processBlock (buffer, midi);
            }

            faults = threadPageFaults() - before;
        });

        // join returns only after the thread has written faults through the captured reference.
        audio.join();
        return faults;
    }
}

TEST (RealTime, PreparedProcessorTakesNoPageFaultInItsFirstCallbacks)
{
    struct Case
    {
        const char* name;
        int blockSize;
        // Each setting pairs a pointer to a parameter ID with a value in that parameter's own
        // units, applied through AudioPathRig::set before prepare.
        std::initializer_list<std::pair<const juce::String*, float>> settings;
    };
    const Case cases[] = {
        { "defaults, blocks of 8192", 8192, {} },
        { "OS SW, Soul, LookAhead, blocks of 32", 32, { { &pOSBtn, 1.0f }, { &pSoulBtn, 1.0f }, { &pLookAheadBtn, 1.0f } } },
        { "oversampled limiter, OverDrive, Hammer, hiss, blocks of 8192",
          8192,
          { { &pOSBtn, 1.0f },
            { &pOSTypeSldr, 0.0f },
            { &pBWLimiterModeSldr, 1.0f },
            { &pODSldr, 50.0f },
            { &pHammerSldr, 2.0f },
            { &pHWBtn, 1.0f },
            { &pLookAheadBtn, 1.0f } } },
        { "oversampled clipper, Soul, side chain, blocks of 4096",
          4096,
          { { &pOSBtn, 1.0f }, { &pSoulBtn, 1.0f }, { &pBWLimiterModeSldr, 2.0f }, { &pSCBtn, 1.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // The first processor runs the code once, so that mapping the
        // program's own pages is not counted; each later one is fresh memory.
        // Every rig stays alive, so no one's memory is handed to the next.
        std::vector<std::unique_ptr<AudioPathRig>> rigs;
        // Stays -1 until the second attempt, so a test where only the first rig ran would fail the
        // check against 0.
        long fewest = -1;

        // Four rigs: the first is discarded, and the minimum over the other three must be zero.
        for (int attempt = 0; attempt < 4; ++attempt)
        {
            auto& rig = *rigs.emplace_back (std::make_unique<AudioPathRig>());

            for (const auto& [id, value] : c.settings)
                rig.set (*id, value);

            // prepare runs on the test thread at the case's block size; only the callbacks on the
            // new thread are counted.
            rig.prepare (48000.0, c.blockSize);
            const auto faults = faultsOverFirstCallbacks (rig.processor(), c.blockSize, 3 * 48000);

            // A fault of the system's own (memory compacted elsewhere) does not
            // repeat for every fresh processor; a first touch does.
            if (attempt > 0)
                fewest = fewest < 0 ? faults : std::min (fewest, faults);
        }

        // Passes when at least one of attempts 1 to 3 took no fault at all.
        EXPECT_EQ (fewest, 0);
    }
}
