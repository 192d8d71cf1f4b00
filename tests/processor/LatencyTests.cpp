/*
 * Checks the latency the processor reports to the host against the switches that put the
 * oversamplers and the look-ahead into the signal path. Each test prepares a processor, sets
 * parameters through the seam's parameterChanged handler or the parameter tree, and compares
 * getLatencySamples with the sum of the latencies the oversamplers in use report for themselves. A
 * listener counts latency notifications and notes any that arrive off the message thread. The last
 * tests change parameters from a second thread, then pump messages or pick up the handed-over
 * value before they compare.
 */
#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorSeam.h"
#include "support/MessagePump.h"

#include <atomic>
#include <thread>

namespace
{
    // Counts only notifications that carry latencyChanged. The counters are atomic because the
    // processor may call back from any thread, and offMessageThread lets a test check that the
    // host is told on the message thread only.
    struct LatencyListener : juce::AudioProcessorListener
    {
        // Required by the listener base; parameter changes play no part in these checks.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.latencyChanged)
            {
                ++latencyNotifications;

                // Also counts calls made while no MessageManager exists at all.
                if (! juce::MessageManager::existsAndIsCurrentThread())
                    ++offMessageThread;
            }
        }

        std::atomic<int> latencyNotifications { 0 };
        std::atomic<int> offMessageThread { 0 };
    };

    // Raw parameter values, in the order the brace lists use: { 1, 2, 0, 1, 50, 1 } is OS on,
    // limiter mode 2, look-ahead off, Soul on, OverDrive 50, OS type 1.
    struct Positions
    {
        float os, limiterMode, lookAhead, soul, overDrive, osType;
    };

    // Sets the OS type first and the OS switch last. The tests read the latency only after the
    // last call, so only the combined end state of the six values matters to them.
    void apply (PluginProcessor& p, const Positions& s)
    {
        PluginProcessorSeam::parameterChanged (p, pOSTypeSldr, s.osType);
        PluginProcessorSeam::parameterChanged (p, pBWLimiterModeSldr, s.limiterMode);
        PluginProcessorSeam::parameterChanged (p, pLookAheadBtn, s.lookAhead);
        PluginProcessorSeam::parameterChanged (p, pSoulBtn, s.soul);
        PluginProcessorSeam::parameterChanged (p, pODSldr, s.overDrive);
        PluginProcessorSeam::parameterChanged (p, pOSBtn, s.os);
    }
}

TEST (Latency, LookAheadAloneIsTwoMillisecondsTruncated)
{
    // Two milliseconds, truncated: 44100 × 0.002 = 88.2 gives 88, 48000 gives 96 and 96000 gives
    // 192.
    for (const auto& [rate, expected] : { std::pair { 44100.0, 88 }, std::pair { 48000.0, 96 }, std::pair { 96000.0, 192 } })
    {
        PluginProcessor p;
        p.prepareToPlay (rate, 512);
        // OS off, so no oversampler counts and the look-ahead is the whole latency.
        apply (p, { 0, 1, 1, 0, 0, 0 });
        EXPECT_EQ (p.getLatencySamples(), expected) << rate;

        PluginProcessorSeam::parameterChanged (p, pLookAheadBtn, 0.0f);
        EXPECT_EQ (p.getLatencySamples(), 0) << rate;
    }
}

TEST (Latency, AddsTheSectionsOversamplersOnlyWithSoulAndOverDrive)
{
    struct Case
    {
        // The flags name the shares that should add up to the latency for these settings.
        Positions settings;
        bool section1, section2, output, limiter, lookAhead;
    };

    // With OS on, a share needs its own switch: OverDrive 0 drops section 2 (row 1), limiter mode
    // 0 drops the limiter (row 4), and Soul off drops both sections (row 5). OS off (row 6) leaves
    // only the look-ahead, which counts whether or not OS is on.
    const Case cases[] = {
        { { 1, 1, 0, 1, 0, 0 }, true, false, true, true, false },
        { { 1, 1, 0, 1, 50, 0 }, true, true, true, true, false },
        { { 1, 2, 1, 1, 50, 1 }, true, true, true, true, true },
        { { 1, 0, 1, 1, 50, 0 }, true, true, true, false, true },
        { { 1, 1, 0, 0, 50, 0 }, false, false, true, true, false },
        { { 0, 1, 1, 1, 50, 0 }, false, false, false, false, true },
    };

    for (const auto& c : cases)
    {
        const auto& s = c.settings;
        SCOPED_TRACE (::testing::Message() << "os " << s.os << " mode " << s.limiterMode << " look-ahead " << s.lookAhead
                                           << " soul " << s.soul << " overdrive " << s.overDrive << " type " << s.osType);
        PluginProcessor p;
        p.prepareToPlay (44100.0, 512);
        apply (p, s);

        // Each share as its own block reports it, with both switches on.
        int expected = 0;
        if (c.section1)
            expected += p.subProcessor1.oversampler->latency.load();
        if (c.section2)
            expected += p.subProcessor2.oversampler->latency.load();
        if (c.output)
            expected += PluginProcessorSeam::outputOversampler (p).latency.load();
        if (c.limiter)
            expected += PluginProcessorSeam::limiterOversampler (p).latency.load();
        // 88 is the look-ahead at 44.1 kHz, as in the first test.
        if (c.lookAhead)
            expected += 88;

        EXPECT_EQ (p.getLatencySamples(), expected);

        // Without this, a zero share could let the sum match even with a term left out.
        if (c.section1)
        {
            EXPECT_GT (p.subProcessor1.oversampler->latency.load(), 0);
        }
    }
}

TEST (Latency, SectionTwoCountsOnlyWhileOverDriveIsInThePath)
{
    PluginProcessor p;
    p.prepareToPlay (48000.0, 512);
    apply (p, { 1, 1, 0, 1, 50, 1 });
    const auto withSectionTwo = p.getLatencySamples();
    const auto sectionTwo = p.subProcessor2.oversampler->latency.load();
    // Keeps the subtractions below from passing when the share is zero.
    ASSERT_GT (sectionTwo, 0);

    // Its enable flag takes OverDrive out of the signal path, and with it the
    // second section's share, at once.
    p.setParam (pODSldr, 0);
    EXPECT_EQ (p.getLatencySamples(), withSectionTwo - sectionTwo);
    // A new OverDrive amount does not bring the share back while the flag is off; only setting the
    // flag again in the next step restores it.
    PluginProcessorSeam::parameterChanged (p, pODSldr, 60.0f);
    EXPECT_EQ (p.getLatencySamples(), withSectionTwo - sectionTwo);

    p.setParam (pODSldr, 1);
    EXPECT_EQ (p.getLatencySamples(), withSectionTwo);
}

TEST (Latency, SumsTheOversamplersInUse)
{
    PluginProcessor p;
    p.prepareToPlay (44100.0, 512);

    // OS on with limiter mode 1 and Soul off: only the output and limiter oversamplers count.
    apply (p, { 1, 1, 0, 0, 0, 0 });
    const auto outputShare = PluginProcessorSeam::outputOversampler (p).latency.load();
    const auto limiterShare = PluginProcessorSeam::limiterOversampler (p).latency.load();
    ASSERT_GT (outputShare, 0);
    ASSERT_GT (limiterShare, 0);
    EXPECT_EQ (p.getLatencySamples(), outputShare + limiterShare);

    // Limiter mode off drops the limiter oversampler's share at once; the clipper
    // (mode 2) runs through the same oversampler.
    PluginProcessorSeam::parameterChanged (p, pBWLimiterModeSldr, 0.0f);
    EXPECT_EQ (p.getLatencySamples(), outputShare);
    PluginProcessorSeam::parameterChanged (p, pBWLimiterModeSldr, 2.0f);
    EXPECT_EQ (p.getLatencySamples(), outputShare + limiterShare);

    PluginProcessorSeam::parameterChanged (p, pOSBtn, 0.0f);
    // With OS off the output oversampler's own figure is 0, not just left out of the sum.
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_EQ (PluginProcessorSeam::outputOversampler (p).latency.load(), 0);
}

TEST (Latency, HostHearsOfAChangeOnlyOnce)
{
    PluginProcessor p;
    p.prepareToPlay (44100.0, 512);
    LatencyListener listener;
    p.addListener (&listener);

    // Six handlers run, yet one notification is expected, because the host is told only when the
    // value really changes.
    apply (p, { 1, 1, 0, 0, 0, 0 });
    EXPECT_EQ (listener.latencyNotifications, 1);

    // The same settings again, through every handler that ends in the latency rule.
    apply (p, { 1, 1, 0, 0, 0, 0 });
    PluginProcessorSeam::parameterChanged (p, pBWLimiterModeSldr, 1.0f);
    EXPECT_EQ (listener.latencyNotifications, 1);

    PluginProcessorSeam::parameterChanged (p, pOSBtn, 0.0f);
    EXPECT_EQ (listener.latencyNotifications, 2);

    p.removeListener (&listener);
}

TEST (Latency, PreparationReportsTheLatencyOfTheCurrentParameters)
{
    PluginProcessor p;
    auto* os = p.apvts.getParameter (pOSBtn);
    // The switch is set before preparation, so prepareToPlay itself must work out the latency; the
    // default limiter mode already counts its oversampler.
    os->setValueNotifyingHost (1.0f);

    p.prepareToPlay (48000.0, 256);
    EXPECT_EQ (p.getLatencySamples(), PluginProcessorSeam::outputOversampler (p).latency.load() + PluginProcessorSeam::limiterOversampler (p).latency.load());
    EXPECT_GT (p.getLatencySamples(), 0);
}

// Telling the host makes the format wrappers post messages; host automation
// arrives on the audio thread. The change waits there and reaches the host on
// the message thread once the parameter tree takes the new value.
TEST (Latency, AChangeOffTheMessageThreadReachesTheHostOnTheMessageThread)
{
    PluginProcessor p;
    p.prepareToPlay (48000.0, 256);
    LatencyListener listener;
    p.addListener (&listener);

    // The thread is joined before any check, so the change is queued rather than raced against the
    // reads.
    std::thread automation ([&] { p.apvts.getParameter (pOSBtn)->setValueNotifyingHost (1.0f); });
    automation.join();

    const auto expected = PluginProcessorSeam::outputOversampler (p).latency.load() + PluginProcessorSeam::limiterOversampler (p).latency.load();
    ASSERT_GT (expected, 0);
    // Nothing reaches the host from the automation thread itself; the value waits for the message
    // thread.
    EXPECT_EQ (p.getLatencySamples(), 0) << "not told from the automation thread";
    EXPECT_EQ (listener.latencyNotifications.load(), 0);

    // Pumps the message loop until the queued report lands.
    EXPECT_TRUE (testpump::until ([&] { return p.getLatencySamples() == expected; }));
    EXPECT_EQ (listener.latencyNotifications.load(), 1);
    EXPECT_EQ (listener.offMessageThread.load(), 0);

    p.removeListener (&listener);
}

// Automation on one thread and an edit on the other switch what the latency
// depends on at the same moment; however their steps interleave, the
// sections' shares and the latency the host is told end as the final settings
// call for.
TEST (Latency, TwoThreadsSwitchingAtOnceEndOnTheLatencyOfTheFinalSettings)
{
    // start is applied on the main thread before each round. last holds the target values. The two
    // pointers name the parameter each thread moves and are compared by address.
    struct Round
    {
        Positions start, last;
        const juce::String* automated;
        const juce::String* edited;
    };

    // Each pair of changes meets in the "OS SW" rule, the sections' shares and
    // the latency update.
    const Round kinds[] = {
        { { 0, 1, 0, 1, 50, 1 }, { 1, 1, 0, 0, 50, 1 }, &pOSBtn, &pSoulBtn },
        { { 1, 1, 0, 0, 50, 1 }, { 0, 1, 0, 1, 50, 1 }, &pOSBtn, &pSoulBtn },
        { { 0, 0, 1, 1, 0, 0 }, { 1, 0, 0, 1, 0, 0 }, &pOSBtn, &pLookAheadBtn },
        { { 1, 0, 0, 1, 50, 0 }, { 1, 1, 0, 1, 50, 1 }, &pOSTypeSldr, &pBWLimiterModeSldr },
        { { 1, 1, 0, 1, 0, 1 }, { 1, 1, 0, 0, 50, 1 }, &pSoulBtn, &pODSldr },
    };

    PluginProcessor p;
    p.prepareToPlay (48000.0, 256);

    std::vector<int> expectedLatency;
    std::vector<std::pair<float, float>> expectedShares;

    {
        // Every Positions sets all six switches, so the kinds can be applied one after another on
        // a single reference, and each result depends only on that kind's final settings.
        PluginProcessor reference;
        reference.prepareToPlay (48000.0, 256);

        for (const auto& kind : kinds)
        {
            apply (reference, kind.last);
            expectedLatency.push_back (reference.getLatencySamples());
            expectedShares.emplace_back (reference.subProcessor1.latencySamples.load(), reference.subProcessor2.latencySamples.load());
        }
    }

    // Pointer identity picks the field; any other id, pODSldr among them, falls through to the
    // OverDrive value.
    const auto valueOf = [] (const Positions& s, const juce::String* id) {
        return id == &pOSBtn ? s.os : id == &pSoulBtn         ? s.soul
                                  : id == &pLookAheadBtn      ? s.lookAhead
                                  : id == &pOSTypeSldr        ? s.osType
                                  : id == &pBWLimiterModeSldr ? s.limiterMode
                                                              : s.overDrive;
    };

    // Lockstep by busy-waiting: released and finished start at -1. The automation thread waits
    // until round r is released, moves its parameter at the same moment the main thread moves the
    // other, then signals finished so the main thread can check.
    constexpr int rounds = 3000;
    std::atomic<int> released { -1 }, finished { -1 };
    std::thread automation ([&] {
        for (int round = 0; round < rounds; ++round)
        {
            while (released.load() < round)
            {}

            const auto& kind = kinds[(size_t) round % std::size (kinds)];
            PluginProcessorSeam::parameterChanged (p, *kind.automated, valueOf (kind.last, kind.automated));
            finished = round;
        }
    });

    for (int round = 0; round < rounds; ++round)
    {
        const auto index = (size_t) round % std::size (kinds);
        const auto& kind = kinds[index];
        // Runs while the automation thread is still waiting, so each round starts from a known
        // state.
        apply (p, kind.start);

        released = round;
        PluginProcessorSeam::parameterChanged (p, *kind.edited, valueOf (kind.last, kind.edited));

        while (finished.load() < round)
        {}

        // Takes up any latency parked by the off-message-thread path, so the comparison sees the
        // reported value rather than a pending one.
        PluginProcessorSeam::latencyHandOver (p).pickUp();

        if (p.getLatencySamples() != expectedLatency[index] || p.subProcessor1.latencySamples.load() != expectedShares[index].first
            || p.subProcessor2.latencySamples.load() != expectedShares[index].second)
        {
            // Releases every remaining round so the automation thread's waits end and join cannot
            // hang before the failure is reported.
            released = rounds;
            automation.join();
            FAIL() << "round " << round << ": latency " << p.getLatencySamples() << " for " << expectedLatency[index] << ", shares "
                   << p.subProcessor1.latencySamples.load() << " / " << p.subProcessor2.latencySamples.load();
        }
    }

    automation.join();
}
