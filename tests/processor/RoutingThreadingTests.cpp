#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "AudioPathRig.h"

using namespace audiotest;

// The host may move any control on its own thread while the audio thread
// renders; the dynamics settings, the mixer's share and the sections' compressor
// settings travel that way.
TEST (RoutingAcrossThreads, DynamicsControlsMovedWhileRenderingKeepTheOutputFiniteAndEndRouted)
{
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

    for (const auto mode : { 1.0f, 2.0f })
    {
        AudioPathRig rig;
        rig.set (pBWLimiterModeSldr, mode);
        rig.prepare (48000.0, 128);
        auto& p = rig.processor();

        std::atomic<int> rendered { 0 };
        std::atomic<bool> settled { false };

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

        render();
        host.join();

        SCOPED_TRACE ("limiter mode " + juce::String (mode).toStdString());
        EXPECT_TRUE (finite);
        EXPECT_EQ (p.outputLimiter->secondStage.thresholdDb, (double) p.limiterThrMirror.get());
        EXPECT_EQ (p.outputLimiter->secondStage.releaseMs, (double) p.limiterRlsMirror.get());
        EXPECT_EQ (p.outputClipper->ceilingDb, (double) p.limiterThrMirror.get());
        EXPECT_EQ (p.outputClipper->kneeDb, (double) p.clipperKneeMirror.get());
        EXPECT_NEAR (p.limiterThrMirror.get(), -4.5f, 1.0e-5f);
        EXPECT_NEAR (p.wetMixProportion.load(), 0.7, 1.0e-6);

        for (auto* section : { &p.subProcessor1, &p.subProcessor2 })
        {
            EXPECT_EQ (section->compressor->thresholdDb, (double) p.thresholdMirror.get());
            EXPECT_NEAR (section->dynamicsLimiter->secondStage.thresholdDb, -8.0, 1.0e-5);
        }
    }
}
