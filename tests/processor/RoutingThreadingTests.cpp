/*
 * Tests routing while two threads touch the processor at once. In the first test a host thread
 * flips dynamics controls between two values while the test thread renders noise blocks, and then
 * sets final values. The output must stay finite, and the limiter, clipper, mixer and sections
 * must end on those final settings. In the second test two threads each change one setting of a
 * pair that feeds a derived value, in lock-step rounds. After each round the derived values must
 * equal those of a reference processor given the final mirror values on a single thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "AudioPathRig.h"
#include "processor/PluginProcessorSeam.h"

using namespace audiotest;

// The host may move any control on its own thread while the audio thread
// renders; the dynamics settings, the mixer's share and the sections' compressor
// settings travel that way.
TEST (RoutingAcrossThreads, DynamicsControlsMovedWhileRenderingKeepTheOutputFiniteAndEndRouted)
{
    // Gives a control's two alternating values, a and b, and the value it is left on.
    struct Control
    {
        const juce::String* id;
        float a, b, last;
    };

    const Control controls[] = {
        { &pBWLimiterThrSldr, -18.0f, 0.0f, -4.5f },
        { &pBWLimiterRlsSldr, 3.0f, 10.0f, 6.0f },
        { &pClipperKneeSldr, 0.0f, 5.0f, 2.5f },
        { &pMixSldr, 10.0f, 90.0f, 30.0f },
        { &pDynamicsSldr, 0.0f, 100.0f, 40.0f },
        { &pThresholdSldr, -50.0f, 0.0f, -20.0f },
        { &pAttackSldr, 1.5f, 135.0f, 10.0f },
        { &pReleaseSldr, 1.5f, 2500.0f, 300.0f },
        { &pKneeSldr, 0.0f, 4.0f, 2.0f },
        { &pPSISldr, 0.0f, 10.0f, 5.0f },
    };

    // Both limiter modes are run; the mode is set before prepare, so the rig is prepared in that
    // mode.
    for (const auto mode : { 1.0f, 2.0f })
    {
        AudioPathRig rig;
        rig.set (pBWLimiterModeSldr, mode);
        rig.prepare (48000.0, 128);
        auto& p = rig.processor();

        std::atomic<int> rendered { 0 };
        std::atomic<bool> settled { false };

        // Odd passes set a and even passes set b, until 200 blocks have been rendered; then the
        // last values are set, and settled tells the audio loop to stop.
        std::thread host ([&] {
            for (int i = 0; rendered.load() < 200; ++i)
                for (const auto& c : controls)
                    rig.set (*c.id, i % 2 ? c.a : c.b);

            for (const auto& c : controls)
                rig.set (*c.id, c.last);

            settled = true;
        });

        juce::AudioBuffer<float> buffer (rig.bufferChannels(), 128);
        juce::MidiBuffer midi;
        juce::Random random (5);
        bool finite = true;

        // The noise lies in [-0.8, 0.8): 1.6 times a value in [0, 1), minus 0.8. Only the main
        // channels are checked for finite samples, although the buffer holds all of the rig's
        // channels.
        const auto render = [&] {
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (c, i, 1.6f * random.nextFloat() - 0.8f);

            p.processBlock (buffer, midi);

            for (int c = 0; c < rig.mainChannels(); ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    finite = finite && std::isfinite (buffer.getSample (c, i));
        };

        while (! settled.load())
        {
            render();
            ++rendered;
        }

        // This extra block starts only after every last value was set, so the audio path has met
        // the final settings before the checks run.
        render();
        host.join();

        SCOPED_TRACE ("limiter mode " + juce::String (mode).toStdString());
        EXPECT_TRUE (finite);
        // The limiter's threshold and release and the clipper's knee must equal their mirrors
        // exactly, and the clipper's ceiling follows the limiter threshold.
        EXPECT_EQ (PluginProcessorSeam::outputLimiter (p)->secondStage.thresholdDb, (double) PluginProcessorSeam::limiterThrMirror (p).get());
        EXPECT_EQ (PluginProcessorSeam::outputLimiter (p)->secondStage.releaseMs, (double) PluginProcessorSeam::limiterRlsMirror (p).get());
        EXPECT_EQ (PluginProcessorSeam::outputClipper (p)->ceilingDb, (double) PluginProcessorSeam::limiterThrMirror (p).get());
        EXPECT_EQ (PluginProcessorSeam::outputClipper (p)->kneeDb, (double) PluginProcessorSeam::clipperKneeMirror (p).get());
        // -4.5 is the limiter threshold's last value, and mix 30 leaves a wet share of 0.7.
        EXPECT_NEAR (PluginProcessorSeam::limiterThrMirror (p).get(), -4.5f, 1.0e-5f);
        EXPECT_NEAR (PluginProcessorSeam::wetMixProportion (p).load(), 0.7, 1.0e-6);

        for (auto* section : { &p.subProcessor1, &p.subProcessor2 })
        {
            // Each section's compressor threshold equals the threshold mirror, and its dynamics
            // limiter sits at -8 dB for the last dynamics value, 40.
            EXPECT_EQ (section->compressor->thresholdDb, (double) PluginProcessorSeam::thresholdMirror (p).get());
            EXPECT_NEAR (section->dynamicsLimiter->secondStage.thresholdDb, -8.0, 1.0e-5);
        }
    }
}

// A value derived from several settings (the second section's ratio from the
// ratio, its feel and OverDrive; the times from the step switch; the link
// from its step switch; the limiter's oversampler from "OS SW" and the limiter
// mode) must end as the settings finally call for when two threads move them
// at once: each round lets both threads go at the same moment, then compares
// every derived value with a processor handed, on one thread, the settings
// the mirrors ended with (a link snapped while its steps were on keeps its
// snapped value, whichever thread came last).
TEST (RoutingAcrossThreads, ValuesDerivedFromSettingsMovedAtOnceEndAsTheFinalSettingsCallFor)
{
    using Mirror = PluginProcessorSeam::Mirror& (*) (PluginProcessor&);

    // One setting: its identifier, the accessor of its mirror, and the two values it alternates
    // between.
    struct Move
    {
        const juce::String* id;
        Mirror mirror;
        float values[2];
    };

    struct Case
    {
        Move first, second;
    };

    // Each pair combines a value with the setting that changes how it is derived, so the order in
    // which the two land matters.
    const Case cases[] = {
        { { &pRatioSldr, &PluginProcessorSeam::ratioMirror, { 2.0f, 5.0f } }, { &pODSldr, &PluginProcessorSeam::overDriveMirror, { 30.0f, 80.0f } } },
        { { &pRatioSldr, &PluginProcessorSeam::ratioMirror, { 1.0f, 6.0f } }, { &pRatioFeelBtn, &PluginProcessorSeam::ratioFeelMirror, { 0.0f, 1.0f } } },
        { { &pAttackSldr, &PluginProcessorSeam::attackMirror, { 3.3f, 47.0f } }, { &pStepContBtn, &PluginProcessorSeam::stepContMirror, { 0.0f, 1.0f } } },
        { { &pReleaseSldr, &PluginProcessorSeam::releaseMirror, { 12.0f, 480.0f } }, { &pStepContBtn, &PluginProcessorSeam::stepContMirror, { 0.0f, 1.0f } } },
        { { &pLinkSldr, &PluginProcessorSeam::linkMirror, { 37.0f, 63.0f } }, { &pLinkStepContBtn, &PluginProcessorSeam::linkStepMirror, { 0.0f, 1.0f } } },
        { { &pOSBtn, &PluginProcessorSeam::osMirror, { 0.0f, 1.0f } }, { &pBWLimiterModeSldr, &PluginProcessorSeam::limiterModeMirror, { 1.0f, 2.0f } } },
    };

    // Collects every derived value: the link mirror, both oversamplers' enabled state, and for
    // each section its ratio, time, link and OS slots plus its compressor's ratio and times. Two
    // vectors are then compared element by element.
    const auto derived = [] (PluginProcessor& p) {
        std::vector<double> values { PluginProcessorSeam::linkMirror (p).get(), (double) PluginProcessorSeam::limiterOversampler (p).enabled.load(),
                                     (double) PluginProcessorSeam::outputOversampler (p).enabled.load() };

        for (auto* section : { &p.subProcessor1, &p.subProcessor2 })
        {
            for (auto entry : { SubProcessor::Ratio, SubProcessor::Attack, SubProcessor::Release, SubProcessor::Link, SubProcessor::OsSw })
                values.push_back (section->paramValues[(size_t) entry].load());

            values.push_back (section->compressor->ratio.load());
            values.push_back (section->compressor->attackMs.load());
            values.push_back (section->compressor->releaseMs.load());
        }

        return values;
    };

    constexpr int rounds = 4000;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.first.id->toStdString() + " with " + c.second.id->toStdString());
        PluginProcessor p, reference;
        p.prepareToPlay (48000.0, 256);
        reference.prepareToPlay (48000.0, 256);

        // released is the round the test thread has let start, and finished is the last round the
        // other thread completed; both start at -1, so no round begins early.
        std::atomic<int> released { -1 }, finished { -1 };

        std::thread other ([&] {
            for (int round = 0; round < rounds; ++round)
            {
                // Spins until this round is released, so both threads change their setting at
                // about the same moment.
                while (released.load() < round)
                {
                }

                // (round / 2) % 2 is 0 for rounds 0 and 1 and 1 for rounds 2 and 3, while the
                // first setting changes every round, so every four rounds cover all four
                // combinations.
                PluginProcessorSeam::parameterChanged (p, *c.second.id, c.second.values[(round / 2) % 2]);
                finished = round;
            }
        });

        int stale = 0;

        for (int round = 0; round < rounds; ++round)
        {
            released = round;
            PluginProcessorSeam::parameterChanged (p, *c.first.id, c.first.values[round % 2]);

            // Waits for the other thread's change, so both changes of this round have landed
            // before the comparison.
            while (finished.load() < round)
            {
            }

            // The reference gets the second setting first and then the first value read back from
            // p's mirror, so a link snapped while its steps were on is handed over already
            // snapped; the reference keeps its state from round to round.
            PluginProcessorSeam::parameterChanged (reference, *c.second.id, c.second.mirror (p).get());
            PluginProcessorSeam::parameterChanged (reference, *c.first.id, c.first.mirror (p).get());

            // Any mismatch counts as a stale round, and none is allowed.
            if (derived (p) != derived (reference))
                ++stale;
        }

        other.join();
        EXPECT_EQ (stale, 0) << "of " << rounds << " rounds";
    }
}
