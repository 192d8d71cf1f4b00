/*
 * Races settings writes on a second thread against audio processing on this one, for the
 * compressor, limiter, clipper, detector compressor and mixer. Each test then checks that the
 * object ends exactly on the last settings. raceSettings coordinates both threads through two
 * shared atomics. Afterwards each test builds a reference set straight to the final values and,
 * where followers exist, rests both envelopes. It then demands identical output sample by sample.
 * The mixer tests instead check the wet and dry volumes that the last share should give.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

#include "SignalTestUtils.h"
#include "dsp/MClipper.h"
#include "dsp/MCompressor.h"
#include "dsp/MCompressor_v2.h"
#include "dsp/MLimiter.h"
#include "dsp/MixUtil.h"

namespace
{
    // Stereo at 48 kHz in 64-sample blocks. The tests index material as block * 64 + i to match
    // this size.
    const juce::dsp::ProcessSpec spec { 48000.0, 64, 2 };

    /** Runs `change` over and over on a second thread while this thread runs
        `process (true)`, until the two have overlapped for `blocks` blocks. The
        second thread then makes its last change with `settle`; this thread runs
        `process (false)` once after it has seen that. True when every call of
        `process` reported finite output. */
    bool raceSettings (const std::function<void (int)>& change,
                       const std::function<void()>& settle,
                       const std::function<bool (bool racing)>& process,
                       int blocks = 300)
    {
        // processed counts finished audio calls and stops the writer after `blocks` of them.
        // settled tells this thread that settle has returned.
        std::atomic<int> processed { 0 };
        std::atomic<bool> settled { false };

        std::thread writer ([&] {
            // The writer keeps changing until processed reaches blocks, so its writes overlap at
            // least that many audio calls.
            for (int i = 0; processed.load() < blocks; ++i)
                change (i);

            settle();
            settled = true;
        });

        bool finite = true;

        // Processing continues until settled is seen, so audio calls may still overlap the settle
        // call itself.
        while (! settled.load())
        {
            // process is called before the && so that it still runs after an earlier failure.
            finite = process (true) && finite;
            ++processed;
        }

        // This call comes after settled is seen, so it runs on the final settings.
        finite = process (false) && finite;
        writer.join();
        return finite;
    }

    double material (int channel, int index)
    {
        // A sine at 0.021 radians per sample, offset per channel, whose amplitude swings slowly
        // between 0.27 and 0.9.
        return 0.9 * std::sin (0.021 * index + channel) * (0.3 + 0.7 * std::abs (std::sin (0.0007 * index)));
    }

    void fillBlock (juce::AudioBuffer<double>& buffer, int block)
    {
        // Block b covers material indices b*n to b*n+n-1, so consecutive blocks continue one
        // signal.
        testsignal::fill (buffer, [block, n = buffer.getNumSamples()] (int ch, int i) { return material (ch, block * n + i); });
    }

    template <typename Compressor>
    void restFollower (Compressor& c)
    {
        // Zeroing every channel's envelope lets two followers with different pasts start a
        // comparison alike.
        std::fill (c.ballistics.envelope.begin(), c.ballistics.envelope.end(), 0.0);
    }
}

//==============================================================================
TEST (SettingsAcrossThreads, CompressorEndsOnTheLastSettingsWhileTheAudioSideDriftsItsRatio)
{
    MCompressor<double> compressor ("processor1");
    compressor.prepare (spec);
    int block = 0;

    const bool finite = raceSettings (
        [&] (int i) {
            // The settings alternate on periods of 2, 3 and 5, so successive writes mix extreme
            // combinations.
            compressor.setThreshold (i % 2 ? -30.0 : -6.0);
            compressor.setAttack (i % 3 ? 0.5 : 20.0);
            compressor.setRelease (i % 5 ? 5.0 : 300.0);
            compressor.setKnee (i % 2 ? 0.0 : 7.625);
            compressor.ballistics.setTauFactor (i % 2 ? 100.0f : 253.0f);
        },
        [&] {
            compressor.setThreshold (-18.0);
            compressor.setAttack (3.0);
            compressor.setRelease (80.0);
            compressor.setKnee (2.912);
            compressor.ballistics.setTauFactor (176.5f);
        },
        [&] (bool racing) {
            // The section's ratio drift writes the ratio from the audio side.
            if (racing)
                compressor.setRatio (block % 2 ? 4.23606 : 11.0901);

            bool ok = true;

            for (int i = 0; i < (int) spec.maximumBlockSize; ++i)
            {
                for (int ch = 0; ch < 2; ++ch)
                {
                    const auto gain = compressor.processSampleAndGetGain (ch, material (ch, block * 64 + i));
                    // Each gain must be finite and within (0, 1], so the compressor only
                    // attenuates.
                    ok = ok && std::isfinite (gain) && gain > 0.0 && gain <= 1.0;
                }
            }

            ++block;
            return ok;
        });

    EXPECT_TRUE (finite);

    MCompressor<double> reference ("processor1");
    reference.prepare (spec);
    reference.setThreshold (-18.0);
    // The ratio is copied from the compressor, because the audio side wrote it last.
    reference.setRatio (compressor.ratio);
    reference.setAttack (3.0);
    reference.setRelease (80.0);
    reference.setKnee (2.912);
    reference.ballistics.setTauFactor (176.5f);

    restFollower (compressor);
    restFollower (reference);

    // The comparison is exact, so any coefficient, threshold or knee left over from a racing write
    // would change some of these 4000 gains.
    for (int i = 0; i < 2000; ++i)
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_EQ (compressor.processSampleAndGetGain (ch, material (ch, i)), reference.processSampleAndGetGain (ch, material (ch, i)))
                << "sample " << i << " channel " << ch;

    EXPECT_EQ (compressor.ratioInverse, reference.ratioInverse);
    EXPECT_EQ (compressor.ballistics.attackCoefficient, reference.ballistics.attackCoefficient);
    EXPECT_EQ (compressor.ballistics.releaseCoefficient, reference.ballistics.releaseCoefficient);
}

TEST (SettingsAcrossThreads, LimiterEndsOnTheLastThresholdAndRelease)
{
    MLimiter<double> limiter;
    limiter.prepare (spec);
    juce::AudioBuffer<double> buffer (2, (int) spec.maximumBlockSize);
    int block = 0;

    const bool finite = raceSettings (
        [&] (int i) {
            // The writer sets the public fields and then calls update. The reference instead sets
            // them before prepare.
            limiter.thresholdDb = i % 2 ? -18.0 : 0.0;
            limiter.releaseMs = i % 3 ? 3.0 : 10.0;
            limiter.update();
        },
        [&] {
            limiter.thresholdDb = -4.5;
            limiter.releaseMs = 6.0;
            limiter.update();
        },
        [&] (bool) {
            fillBlock (buffer, block++);
            juce::dsp::AudioBlock<double> audio (buffer);
            limiter.process (juce::dsp::ProcessContextReplacing<double> (audio));
            return testsignal::allFinite (buffer);
        });

    EXPECT_TRUE (finite);

    MLimiter<double> reference;
    reference.thresholdDb = -4.5;
    reference.releaseMs = 6.0;
    reference.prepare (spec);

    for (auto* l : { &limiter, &reference })
    {
        // Both stages' followers are rested so that the two limiters can differ only by their
        // settings.
        restFollower (l->firstStage);
        restFollower (l->secondStage);
    }

    for (int b = 0; b < 40; ++b)
    {
        juce::AudioBuffer<double> expected (2, (int) spec.maximumBlockSize);
        fillBlock (buffer, b);
        fillBlock (expected, b);
        juce::dsp::AudioBlock<double> audio (buffer), expectedAudio (expected);
        limiter.process (juce::dsp::ProcessContextReplacing<double> (audio));
        reference.process (juce::dsp::ProcessContextReplacing<double> (expectedAudio));

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_EQ (buffer.getSample (ch, i), expected.getSample (ch, i)) << "block " << b << " sample " << i;
    }
}

TEST (SettingsAcrossThreads, ClipperEndsOnTheLastCeilingAndKnee)
{
    MClipper clipper;
    clipper.prepare (spec.sampleRate);
    juce::AudioBuffer<double> buffer (2, (int) spec.maximumBlockSize);
    int block = 0;

    const bool finite = raceSettings (
        [&] (int i) {
            // No update call follows these writes, unlike the limiter's; the reference likewise
            // sets them after prepare.
            clipper.ceilingDb = i % 2 ? -18.0 : 0.0;
            clipper.kneeDb = i % 3 ? 0.0 : 5.0;
        },
        [&] {
            clipper.ceilingDb = -1.5;
            clipper.kneeDb = 2.5;
        },
        [&] (bool) {
            fillBlock (buffer, block++);
            juce::dsp::AudioBlock<double> audio (buffer);
            clipper.process (audio);
            // The gain-reduction meter value must stay finite too.
            return testsignal::allFinite (buffer) && std::isfinite (clipper.gainReductionDb.getCurrentValue());
        });

    EXPECT_TRUE (finite);

    MClipper reference;
    reference.prepare (spec.sampleRate);
    reference.ceilingDb = -1.5;
    reference.kneeDb = 2.5;

    juce::AudioBuffer<double> expected (2, (int) spec.maximumBlockSize);
    // Both clippers take block 77 of the same material.
    fillBlock (buffer, 77);
    fillBlock (expected, 77);
    juce::dsp::AudioBlock<double> audio (buffer), expectedAudio (expected);
    clipper.process (audio);
    reference.process (expectedAudio);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (ch, i), expected.getSample (ch, i)) << "sample " << i;
}

TEST (SettingsAcrossThreads, DetectorCompressorEndsOnTheLastSettings)
{
    MCompressor_v2<double> detector;
    detector.prepare (spec);
    int block = 0;

    // One configure serves the writer, the settle step and the reference. With i = 3 it sets
    // threshold -40, ratio 35.888, attack 0.5, release 2 and knee 0.
    const auto configure = [] (MCompressor_v2<double>& d, int i) {
        d.setThreshold (i % 2 ? -40.0 : -3.0);
        d.setRatio (i % 3 ? 1.618033 : 35.888);
        d.setAttack (i % 2 ? 0.5 : 30.0);
        d.setRelease (i % 5 ? 2.0 : 400.0);
        d.setKnee (i % 2 ? 0.0 : 6.0);
    };

    const bool finite = raceSettings (
        [&] (int i) { configure (detector, i); },
        [&] { configure (detector, 3); },
        [&] (bool) {
            bool ok = true;

            for (int i = 0; i < (int) spec.maximumBlockSize; ++i)
            {
                const auto x = material (0, block * 64 + i);
                // gainDb must stay at or below 0 on every sample, so the detector only reduces.
                ok = ok && std::isfinite (detector.processSample (x, x)) && detector.gainDb <= 0.0f;
            }

            ++block;
            return ok;
        });

    EXPECT_TRUE (finite);

    MCompressor_v2<double> reference;
    reference.prepare (spec);
    configure (reference, 3);
    // These envelopes are single floats, zeroed directly rather than through restFollower.
    detector.follower.envelope = reference.follower.envelope = 0.0f;

    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ (detector.processSample (material (0, i), 0.5), reference.processSample (material (0, i), 0.5)) << "sample " << i;

    EXPECT_EQ (detector.follower.attackCoefficient, reference.follower.attackCoefficient);
    EXPECT_EQ (detector.follower.releaseCoefficient, reference.follower.releaseCoefficient);
}

TEST (SettingsAcrossThreads, MixerSettlesOnTheLastWetShare)
{
    DSPMixer mixer;
    mixer.prepare (spec);
    juce::AudioBuffer<double> dry (2, (int) spec.maximumBlockSize), main (2, (int) spec.maximumBlockSize);

    const auto run = [&] {
        testsignal::fill (dry, [] (int, int) { return 1.0; });
        testsignal::fill (main, [] (int ch, int) { return 0.5 + ch; });
        mixer.mix (dry, main);
        return testsignal::allFinite (main);
    };

    const bool finite = raceSettings ([&] (int i) { mixer.setWetMixProportion (i % 2 ? 0.1 : 0.9); },
                                      [&] { mixer.setWetMixProportion (0.25); },
                                      [&] (bool) { return run(); });

    EXPECT_TRUE (finite);

    // 80 blocks of 64 samples are 5120 samples, about 107 ms at 48 kHz.
    for (int b = 0; b < 80; ++b) // past the mixer's 50 ms ramps
        run();

    const double pi = juce::MathConstants<double>::pi;
    // With a wet share of 0.25, the wet volume is sin²(π/8) ≈ 0.1464 and the dry volume is
    // sin²(3π/8) ≈ 0.8536. Main holds 0.5 + ch and dry holds 1, so channel 0 expects about 0.9268.
    const auto wetVolume = std::pow (std::sin (0.5 * pi * 0.25), 2.0);
    const auto dryVolume = std::pow (std::sin (0.5 * pi * 0.75), 2.0);

    for (int ch = 0; ch < 2; ++ch)
        EXPECT_NEAR (main.getSample (ch, 63), (0.5 + ch) * wetVolume + dryVolume, 1.0e-12) << "channel " << ch;
}

TEST (SettingsAcrossThreads, MixerTakesAShareSetBeforePreparationWithoutARamp)
{
    DSPMixer mixer;
    // A share set before prepare must already hold at sample 0: main 0 and dry 1 give just the dry
    // volume, about 0.8536.
    mixer.setWetMixProportion (0.25);
    mixer.prepare (spec);

    juce::AudioBuffer<double> dry (1, 8), main (1, 8);
    testsignal::fill (dry, [] (int, int) { return 1.0; });
    testsignal::fill (main, [] (int, int) { return 0.0; });
    mixer.mix (dry, main);

    const double pi = juce::MathConstants<double>::pi;
    EXPECT_NEAR (main.getSample (0, 0), std::pow (std::sin (0.5 * pi * 0.75), 2.0), 1.0e-12);
}
