/*
 * Checks how PanelMeterSources turns a PluginProcessor's meter state into the numbers the panel
 * shows. A Fixture holds a prepared processor and two plain values that the sources read through
 * lambdas in place of the bypass switch and the OverDrive knob. The tests set the processor's RMS
 * slots, fresh flags, peak smoothers and bypass mirror directly, then read the sources and check
 * both the result and what reading did to those slots. The static section helpers are tested on
 * hand-made readings. Two tests drive processBlock, the last one on a second thread while the test
 * thread polls.
 */
#include <gtest/gtest.h>

#include "R46GUITestSupport.h"
#include "editor/PanelMeterSources.h"
#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorSeam.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
    using Reading = PanelMeterSources::SectionReading;

    using paneltest::setParameter;
    using paneltest::useMainLayout;

    // A panel stand-in: the bypass switch and the OverDrive knob as plain values.
    struct Fixture
    {
        // Prepares at 44.1 kHz with 512-sample blocks on the given main layout, which decides
        // whether the meters average two channels or read channel zero alone.
        explicit Fixture (const juce::AudioChannelSet& main = juce::AudioChannelSet::stereo())
        {
            useMainLayout (processor, main);
            processor.prepareToPlay (44100.0, 512);
        }

        // Fills both input RMS slots and marks them fresh, as a rendered block would; only slots 0
        // and 1 are touched, so the output's fresh flags 2 and 3 stay as they were.
        void offerRms (double left, double right)
        {
            processor.inputRms[0].store (left);
            processor.inputRms[1].store (right);
            processor.rmsFresh[0].store (true);
            processor.rmsFresh[1].store (true);
        }

        PluginProcessor processor;
        bool bypassSwitch = false;
        double overDrive = 0.0;
        // Declared last so processor, bypassSwitch and overDrive are built before it; the lambdas
        // capture this, so a test changing either field is seen on the next read.
        PanelMeterSources sources { processor, [this] { return bypassSwitch; }, [this] { return overDrive; } };
    };
}

TEST (PanelMeterSources, WindowedLevelIsTakenOnceThenTheLastReadingRepeats)
{
    Fixture f;
    f.offerRms (-12.0, -20.0);

    EXPECT_FLOAT_EQ (f.sources.inputRms(), -16.0f) << "stereo preparation: the mean of both channels";
    EXPECT_EQ (f.processor.inputRms[0].load(), -60.0) << "taking a slot restarts its maximum from the reset value";
    EXPECT_FALSE (f.processor.rmsFresh[0].load());
    // The value shown is kept per channel in rmsLastShown, and that kept value is what a read with
    // no fresh slot returns.
    EXPECT_EQ (f.processor.rmsLastShown[1], -20.0);

    // No block in between: the same value, and nothing reset again.
    f.processor.inputRms[0].store (-5.0);
    // rmsFresh[0] is now false, so the -5 stored above is ignored and the kept (-12 + -20) / 2 =
    // -16 comes back.
    EXPECT_FLOAT_EQ (f.sources.inputRms(), -16.0f);
    EXPECT_EQ (f.processor.inputRms[0].load(), -5.0);

    // The output pair works on its own slots.
    f.processor.outputRms[0].store (-30.0);
    f.processor.outputRms[1].store (-30.0);
    f.processor.rmsFresh[2].store (true);
    f.processor.rmsFresh[3].store (true);
    // The output reads its own fresh flags 2 and 3; two equal -30 values give a mean of -30.
    EXPECT_FLOAT_EQ (f.sources.outputRms(), -30.0f);
    EXPECT_EQ (f.processor.rmsLastShown[0], -12.0) << "the input's last reading is untouched";
}

TEST (PanelMeterSources, MonoPreparationShowsChannelZeroAlone)
{
    Fixture f (juce::AudioChannelSet::mono());
    f.offerRms (-12.0, -40.0);
    // Channel one's -40 is ignored: a mono main bus gives -12, not the -26 mean.
    EXPECT_FLOAT_EQ (f.sources.inputRms(), -12.0f);

    f.processor.inputPeakLevels[0].setCurrentAndTargetValue (-6.0f);
    f.processor.inputPeakLevels[1].setCurrentAndTargetValue (-30.0f);
    EXPECT_FLOAT_EQ (f.sources.inputPeak(), -6.0f) << "a one-channel main bus reads peak 0 alone";

    Fixture stereo;
    stereo.processor.outputPeakLevels[0].setCurrentAndTargetValue (-6.0f);
    stereo.processor.outputPeakLevels[1].setCurrentAndTargetValue (-30.0f);
    // Stereo averages the two peaks: (-6 + -30) / 2 = -18.
    EXPECT_FLOAT_EQ (stereo.sources.outputPeak(), -18.0f);
}

TEST (PanelMeterSources, BypassShowsTheFloorsAndLeavesTheSlotsAlone)
{
    // bypassMirror is a float; 1 counts as bypass, while negative zero compares equal to zero and
    // so takes the live branch.
    for (const float bypass : { 1.0f, -0.0f })
    {
        SCOPED_TRACE (bypass);
        Fixture f;
        f.processor.bypassMirror = bypass;
        f.offerRms (-12.0, -20.0);
        f.processor.inputPeakLevels[0].setCurrentAndTargetValue (-3.0f);
        f.processor.inputPeakLevels[1].setCurrentAndTargetValue (-3.0f);

        if (bypass != 0.0f)
        {
            // In bypass every meter shows the -60 floor without taking a slot, so inputRms[0]
            // keeps -12 and its flag stays set.
            EXPECT_EQ (f.sources.inputRms(), -60.0f);
            EXPECT_EQ (f.sources.inputPeak(), -60.0f);
            EXPECT_EQ (f.sources.outputPeak(), -60.0f);
            EXPECT_EQ (f.processor.inputRms[0].load(), -12.0);
            EXPECT_TRUE (f.processor.rmsFresh[0].load());
        }
        else
        {
            EXPECT_FLOAT_EQ (f.sources.inputRms(), -16.0f) << "a negative zero is no bypass";
            EXPECT_FLOAT_EQ (f.sources.inputPeak(), -3.0f);
        }
    }
}

TEST (PanelMeterSources, SectionReadingsCombine)
{
    // Fields in order: left and right gain reduction, the third field, then the limiter readout;
    // monoFirst sets the third to 1 and unprepared to 0.
    const Reading first { 6.0, 2.0, 2, 1.5f };
    const Reading second { 1.0, 3.0, 2, 0.25f };
    const Reading monoFirst { 6.0, 0.0, 1, 0.0f };
    const Reading unprepared { 6.0, 2.0, 0, 0.0f };

    // Without the flag the result is the first reading's mean, (6 + 2) / 2 = 4; with it the
    // second's mean (1 + 3) / 2 = 2 is added, giving 6.
    EXPECT_EQ (PanelMeterSources::sectionGrOf (first, second, false), 4.0f);
    EXPECT_EQ (PanelMeterSources::sectionGrOf (first, second, true), 6.0f);
    EXPECT_EQ (PanelMeterSources::sectionGrOf (monoFirst, second, false), 3.0f) << "a mono section keeps the mean of both";
    // With 0 in the third field, the first reading's left value alone comes back: 6.
    EXPECT_EQ (PanelMeterSources::sectionGrOf (unprepared, second, false), 6.0f);

    // Channel 0 alone gives first.left = 6; channel 1 with the second reading added gives 2 + 3 =
    // 5; with the last flag set the result is 0.
    EXPECT_EQ (PanelMeterSources::sectionGrChannelOf (0, first, second, false, false), 6.0f);
    EXPECT_EQ (PanelMeterSources::sectionGrChannelOf (1, first, second, true, false), 5.0f);
    EXPECT_EQ (PanelMeterSources::sectionGrChannelOf (0, first, second, true, true), 0.0f);

    // The limiter readouts combine the same way: 1.5 alone, and 1.5 + 0.25 = 1.75 with the second.
    EXPECT_EQ (PanelMeterSources::lampReductionOf (first, second, false), 1.5f);
    EXPECT_EQ (PanelMeterSources::lampReductionOf (first, second, true), 1.75f);

    // lampOpacity is 0 at 0, about 0.631 at 0.05, and 1 at both -5 and 12.
    EXPECT_EQ (PanelMeterSources::lampOpacity (0.0f), 0.0f);
    EXPECT_NEAR (PanelMeterSources::lampOpacity (0.05f), 0.631f, 1.0e-3);
    EXPECT_EQ (PanelMeterSources::lampOpacity (-5.0f), 1.0f);
    EXPECT_EQ (PanelMeterSources::lampOpacity (12.0f), 1.0f);
}

TEST (PanelMeterSources, LiveSourcesFollowTheSwitchesAndOverDrive)
{
    Fixture f;
    // Full dynamics and a -40 threshold make the 0.9 sine reduce gain in subProcessor1, so the
    // readings checked below are non-zero.
    setParameter (f.processor, pDynamicsSldr, 100.0f);
    setParameter (f.processor, pThresholdSldr, -40.0f);

    juce::AudioBuffer<float> loud (4, 512);
    juce::MidiBuffer midi;

    // Twenty 512-sample blocks on all four channels let the reduction build up before anything is
    // read.
    for (int block = 0; block < 20; ++block)
    {
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < 512; ++i)
                loud.setSample (c, i, 0.9f * (float) std::sin (0.07 * (block * 512 + i)));

        f.processor.processBlock (loud, midi);
    }

    const auto s1 = PanelMeterSources::readingOf (f.processor.subProcessor1);
    ASSERT_GT (s1.left, 0.0);
    EXPECT_EQ (s1.limiterDb, f.processor.subProcessor1.dynamicsLimiter->getGainReductionDb())
        << "the lamp sees the limiter's own readout as of the last block";
    EXPECT_NE (s1.limiterDb, 0.0f);

    EXPECT_EQ (f.sources.sectionGrLeft(), (float) s1.left);
    EXPECT_EQ (f.sources.sectionGr(), (float) ((s1.left + s1.right) * 0.5));

    // With OverDrive at 0.1, subProcessor2's right side and limiter readout are added to
    // subProcessor1's.
    f.overDrive = 0.1;
    const auto s2 = PanelMeterSources::readingOf (f.processor.subProcessor2);
    EXPECT_EQ (f.sources.sectionGrRight(), (float) s1.right + (float) s2.right);
    EXPECT_EQ (f.sources.dynamicsLimiterReduction(), s1.limiterDb + s2.limiterDb);

    // With both bypass flags set, the per-side reading and the animation drop to 0, while outputGr
    // and sectionGr keep their values.
    f.bypassSwitch = true;
    f.processor.bypassMirror = 1.0f;
    EXPECT_EQ (f.sources.sectionGrLeft(), 0.0f);
    EXPECT_EQ (f.sources.outputGr(), (float) f.processor.outputGrSmoother.getCurrentValue()) << "no bypass rule";
    EXPECT_NE (f.sources.sectionGr(), 0.0f) << "no bypass rule";
    EXPECT_EQ (f.sources.animation(), 0.0f);
}

// Run under ThreadSanitizer too: the audio thread renders while the message
// thread polls every source, as the meters' timers do.
TEST (PanelMeterSources, PollingWhileTheProcessorRendersOnAnotherThread)
{
    Fixture f;
    // Dynamics at 60 gives the rendering thread gain reduction for the section sources to report.
    setParameter (f.processor, pDynamicsSldr, 60.0f);
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    // Renders at most 400 blocks; the input switches every 20 blocks between a 0.8 sine and
    // silence, making the bursts the input meter has to catch.
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (4, 512);
        juce::MidiBuffer midi;
        double phase = 0.0;

        while (! stop.load() && blocks.load() < 400)
        {
            for (int i = 0; i < 512; ++i, phase += 0.05)
                for (int c = 0; c < 4; ++c)
                    buffer.setSample (c, i, (blocks.load() / 20) % 2 == 0 ? 0.8f * (float) std::sin (phase) : 0.0f);

            f.processor.processBlock (buffer, midi);
            ++blocks;
        }
    });

    float highest = -1000.0f;
    int polls = 0;

    // Polls until 400 blocks are rendered; every source must stay finite while rendering is under
    // way, and the processor's timer callback is ticked between polls.
    while (blocks.load() < 400)
    {
        const float values[] { f.sources.inputRms(), f.sources.outputRms(), f.sources.inputPeak(),
                               f.sources.outputPeak(), f.sources.sectionGrLeft(), f.sources.sectionGrRight(),
                               f.sources.outputGr(), f.sources.sectionGr(), f.sources.dynamicsLimiterReduction() };

        for (auto v : values)
            ASSERT_TRUE (std::isfinite (v));

        highest = juce::jmax (highest, values[0]);
        PluginProcessorSeam::timerCallback (f.processor, 5);
        ++polls;
        std::this_thread::yield();
    }

    // stop is set only after the loop, so the audio thread normally ends on its own block count.
    stop = true;
    audio.join();

    EXPECT_GT (polls, 0);
    // highest only passes -20 if some poll took an input slot that was filled during a sine burst.
    EXPECT_GT (highest, -20.0f) << "the input meter saw the bursts";
}
