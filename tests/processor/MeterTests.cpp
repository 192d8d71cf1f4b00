/*
 * Exercises the processor's meters: peak levels that jump up at once and fall linearly in timer 5
 * steps or by the millisecond clock, windowed RMS levels that hold their highest mean until taken,
 * the preset-modified mark that timer 0 raises, and the gain-reduction readout that timer 9 writes
 * under AAX. Through PluginProcessorSeam the tests call the processor's level, timer and parameter
 * handlers directly on prepared processors with constant or sine blocks. They then read the
 * results from the level objects, atomics and extra state. One test replaces the millisecond
 * counter, and the last one drives a single peak level from three threads at once.
 */
#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "presets/PresetFormat.h"
#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorSeam.h"
#include "support/ScopedWrapperType.h"
#include "dsp/SignalTestUtils.h"

#include <thread>
#include <utility>

namespace
{
    using testsignal::constantBlock;

    // Period of 64 samples with a quarter-period phase, so sample 0 is exactly 1 and sample 32
    // exactly -1: the peak is full scale, or 0 dB.
    juce::AudioBuffer<double> fullScaleSine (int channels, int samples)
    {
        juce::AudioBuffer<double> buffer (channels, samples);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (c, i, std::sin (juce::MathConstants<double>::twoPi * i / 64.0 + 0.5 * juce::MathConstants<double>::pi));

        return buffer;
    }

    // Creates processors as the given plug-in wrapper would.
}

TEST (Meters, PeakRisesAtOnceThenFallsLinearlyToTheFloorOnTimerFive)
{
    // The expected numbers do not depend on the rate, so each fall step is a fixed number of
    // decibels.
    for (const double rate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (rate);
        PluginProcessor p;
        p.prepareToPlay (rate, 512);

        auto sine = fullScaleSine (2, 512);
        auto silence = constantBlock (2, 512, 0.0);
        auto& level = p.inputPeakLevels[0];

        PluginProcessorSeam::calculateLevel (p, level, sine, 0, Globals::LevelType::peak);
        EXPECT_NEAR (level.getCurrentValue(), 0.0, 1.0e-6);

        PluginProcessorSeam::calculateLevel (p, level, silence, 0, Globals::LevelType::peak);
        EXPECT_NEAR (level.getCurrentValue(), 0.0, 1.0e-6) << "only timer 5 moves the fall";

        // Ten steps at 1.5 dB each take the 0 dB peak down to -15 dB.
        PluginProcessorSeam::fallPeakLevels (p, 10);
        EXPECT_NEAR (level.getCurrentValue(), -15.0, 1.0e-3);

        // A quieter reading neither restarts nor slows the fall.
        auto quiet = constantBlock (2, 512, 0.01);
        // 0.01 reads -40 dB, below the -15 already shown, so it is ignored; ten more steps reach
        // -30.
        PluginProcessorSeam::calculateLevel (p, level, quiet, 0, Globals::LevelType::peak);
        PluginProcessorSeam::fallPeakLevels (p, 10);
        EXPECT_NEAR (level.getCurrentValue(), -30.0, 1.0e-3);

        // Twenty steps would reach -60; the floor holds it there.
        PluginProcessorSeam::fallPeakLevels (p, 20);
        EXPECT_NEAR (level.getCurrentValue(), -60.0, 1.0e-9);

        PluginProcessorSeam::fallPeakLevels (p, 20);
        PluginProcessorSeam::calculateLevel (p, level, silence, 0, Globals::LevelType::peak);
        PluginProcessorSeam::fallPeakLevels (p, 5);
        EXPECT_EQ (level.getCurrentValue(), -60.0) << "silence reads -100 inside, yet the meter rests on the floor";

        // A reading above the fallen value jumps up again.
        auto loud = constantBlock (2, 512, 0.1);
        // 0.1 reads -20 dB, above -60, so the level rises to it at once.
        PluginProcessorSeam::calculateLevel (p, level, loud, 0, Globals::LevelType::peak);
        EXPECT_NEAR (level.getCurrentValue(), -20.0, 1.0e-5);
    }
}

TEST (Meters, PeakLevelOutsideTheMainChannelsReadsTheFloor)
{
    PluginProcessor p;
    p.prepareToPlay (44100.0, 512);

    // A constant 0.5 reads 20·log10(0.5), about -6.02 dB, for peak and for RMS alike, since a
    // constant's RMS equals its amplitude.
    auto block = constantBlock (4, 512, 0.5);
    PluginProcessorSeam::calculateLevel (p, p.inputPeakLevels[1], block, 1, Globals::LevelType::peak);
    EXPECT_NEAR (p.inputPeakLevels[1].getCurrentValue(), 20.0 * std::log10 (0.5), 1.0e-5);

    // Channel 2 is the side-chain: measured and discarded, no level changes.
    PluginProcessorSeam::calculateLevel (p, p.inputPeakLevels[0], block, 2, Globals::LevelType::peak);
    // -60 is the floor the level holds after preparation.
    EXPECT_EQ (p.inputPeakLevels[0].getCurrentValue(), -60.0);

    PluginProcessorSeam::calculateLevel (p, p.outputPeakLevels[0], block, 0, Globals::LevelType::rms);
    EXPECT_NEAR (p.outputPeakLevels[0].getCurrentValue(), 20.0 * std::log10 (0.5), 1.0e-5);
}

TEST (Meters, MonoPreparationMeasuresChannelZeroOnBothWindowedLevels)
{
    PluginProcessor p;
    auto layout = p.getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (p.setBusesLayout (layout));
    p.prepareToPlay (44100.0, 4096);
    ASSERT_EQ (PluginProcessorSeam::processSpec (p).numChannels, 1u);

    // Channel 0 quiet, channel 1 (beyond the mono main bus) loud.
    juce::AudioBuffer<double> block (2, 4096);
    juce::FloatVectorOperations::fill (block.getWritePointer (0), 0.01, 4096);
    juce::FloatVectorOperations::fill (block.getWritePointer (1), 1.0, 4096);

    for (int channel = 0; channel < 2; ++channel)
    {
        // The windowed level keeps its highest reading, so it is lowered first to make the result
        // come from this block.
        p.inputRms[channel].store (-100.0);
        PluginProcessorSeam::io_calRMS (p, block, channel, p.inputRms[channel], PluginProcessorSeam::rmsWindows (p)[channel], p.rmsFresh[channel]);
        EXPECT_NEAR (p.inputRms[channel].load(), -40.0, 1.0e-4) << channel;
        EXPECT_TRUE (p.rmsFresh[channel].load());
    }

    PluginProcessorSeam::calculateLevel (p, p.inputPeakLevels[1], block, 1, Globals::LevelType::peak);
    // The peak level of channel 1, beyond the mono bus, stays on the floor.
    EXPECT_EQ (p.inputPeakLevels[1].getCurrentValue(), -60.0);
}

TEST (Meters, WindowedLevelIsTheMeanOfTheLastBlockLevelsAndHoldsItsHighestUntilTaken)
{
    struct Case
    {
        int blockSize;
        int windowLength;
        std::vector<double> amplitudes;
        double expectedAfterTake;
    };

    // Amplitudes 0.1, 0.01 and 0.001 read -20, -40 and -60 dB.
    const Case cases[] = {
        { 512, 2, { 0.1, 0.1, 0.01 }, -30.0 },
        { 4096, 1, { 0.1, 0.01 }, -40.0 },
        { 64, 3, { 0.1, 0.01, 0.001, 0.01 }, -46.6666667 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.blockSize);
        PluginProcessor p;
        p.prepareToPlay (44100.0, c.blockSize);
        ASSERT_EQ (PluginProcessorSeam::rmsWindowLength (p), c.windowLength);

        const auto last = c.amplitudes.size() - 1;

        for (size_t i = 0; i < last; ++i)
        {
            auto block = constantBlock (2, c.blockSize, c.amplitudes[i]);
            PluginProcessorSeam::io_calRMS (p, block, 0, p.outputRms[0], PluginProcessorSeam::rmsWindows (p)[2], p.rmsFresh[2]);
        }

        // The editor takes the value; a quieter stretch afterwards still reads
        // the loudest mean since then.
        p.outputRms[0].store (p.rmsResetValue);
        p.rmsFresh[2].store (false);

        auto block = constantBlock (2, c.blockSize, c.amplitudes[last]);
        PluginProcessorSeam::io_calRMS (p, block, 0, p.outputRms[0], PluginProcessorSeam::rmsWindows (p)[2], p.rmsFresh[2]);
        EXPECT_NEAR (p.outputRms[0].load(), c.expectedAfterTake, 1.0e-4);
        EXPECT_TRUE (p.rmsFresh[2].load());

        auto silence = constantBlock (2, c.blockSize, 0.0);
        // Silence pulls the window mean down, yet the reading keeps the highest mean since the
        // take.
        PluginProcessorSeam::io_calRMS (p, silence, 0, p.outputRms[0], PluginProcessorSeam::rmsWindows (p)[2], p.rmsFresh[2]);
        EXPECT_NEAR (p.outputRms[0].load(), c.expectedAfterTake, 1.0e-4);
    }
}

TEST (Meters, TimerZeroMarksThePresetModifiedOnlyAfterAWatchedChange)
{
    struct Case
    {
        bool watching;
        bool change;
        bool marked;
    };
    // Rows: a change while timer 0 runs marks the preset; no change, or a change with timer 0
    // stopped, does not.
    const Case cases[] = { { true, true, true }, { true, false, false }, { false, true, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "watching " << c.watching << " change " << c.change);
        PluginProcessor p;
        const auto stateBefore = p.apvts.copyState().toXmlString();

        if (c.watching)
            PluginProcessorSeam::startTimer (p, 0, 1000);

        if (c.change)
            p.apvts.getParameter (pThresholdSldr)->setValueNotifyingHost (0.3f);

        // A change is only noted as pending; the mark itself waits for timer 0.
        EXPECT_EQ (p.extraState.redDotPending.load(), c.watching && c.change);

        const auto stateAfterChange = p.apvts.copyState().toXmlString();
        // Calls the timer 0 handler directly; the 1000 ms interval only makes the timer count as
        // running.
        PluginProcessorSeam::timerCallback (p, 0);

        EXPECT_EQ (p.extraState.redDot.load(), c.marked);
        EXPECT_FALSE (p.extraState.redDotPending.load());

        if (c.marked)
            EXPECT_EQ ((int) PluginProcessorSeam::getEXTRAState (p, Globals::pRedDotState, Globals::pEXTRATree), 1);
        else
            EXPECT_EQ (p.apvts.copyState().toXmlString(), stateAfterChange) << "a quiet tick leaves the state alone";

        PluginProcessorSeam::stopTimer (p, 0);
    }
}

TEST (Meters, PreparationDoesNotMarkThePresetModified)
{
    PluginProcessor p;
    PluginProcessorSeam::startTimer (p, 0, 1000);
    p.prepareToPlay (48000.0, 256);
    // Preparation re-applies parameters internally, yet none of it counts as an edit.
    EXPECT_FALSE (p.extraState.redDotPending.load());

    // The re-application chains inside the routing still count as the change they are.
    PluginProcessorSeam::parameterChanged (p, pStepContBtn, 0.0f);
    EXPECT_TRUE (p.extraState.redDotPending.load());
    PluginProcessorSeam::stopTimer (p, 0);
}

TEST (Meters, ChangeOfInfoDumpIsWatchedToo)
{
    PluginProcessor p;
    PluginProcessorSeam::startTimer (p, 0, 1000);
    p.apvts.getParameter (pInfoDump)->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (p.extraState.redDotPending.load());

    p.extraState.redDotPending.store (false);
    PluginProcessorSeam::stopTimer (p, 0);
    p.apvts.getParameter (pInfoDump)->setValueNotifyingHost (0.0f);
    // With timer 0 stopped, changes are no longer watched.
    EXPECT_FALSE (p.extraState.redDotPending.load());
}

TEST (Meters, GainReductionValueMapsThirtyFiveDecibelsToOne)
{
    // 35 dB and more map to 1, 0 dB and less to 0. A quarter of the range, 8.75 dB, gives about
    // 0.551, so the mapping is not linear.
    const std::pair<double, float> cases[] = {
        { 35.0, 1.0f },
        { 50.0, 1.0f },
        { 8.75, 0.5509526f },
        { 0.0, 0.0f },
        { -3.0, 0.0f },
    };

    for (const auto& [reduction, expected] : cases)
        EXPECT_NEAR (PluginProcessorSeam::gainReductionParameterValue (reduction), expected, 1.0e-6f) << reduction;
}

TEST (Meters, APeakFallsOneTimerFiveStepPer50msOfTheClockWhenItIsRead)
{
    // Starts 4096 ms before the 32-bit counter wraps, so the 5000 ms step below carries it across.
    static std::uint32_t now = 0xfffff000u; // across the counter's wrap
    platform::setMillisecondCounterForTesting ([] { return now; });

    {
        PluginProcessor unprepared;
        // 0 dB sets the peak; the later -100 reading is lower and does not move it.
        unprepared.inputPeakLevels[0].pushReading (0.0f);
        unprepared.inputPeakLevels[0].pushReading (-100.0f);
        now += 5000;
        unprepared.catchUpPeakFall();
        EXPECT_EQ (unprepared.inputPeakLevels[0].getCurrentValue(), 0.0) << "no fall before preparation";
    }

    PluginProcessor p;
    p.prepareToPlay (44100.0, 512);
    auto& level = p.outputPeakLevels[1];
    level.pushReading (0.0f);
    level.pushReading (-100.0f);

    // clock moved (ms), peak level read afterwards (dB): 1.5 dB per step of 50 ms
    const std::pair<std::uint32_t, double> steps[] { { 49, 0.0 }, { 1, -1.5 }, { 0, -1.5 }, { 449, -13.5 }, { 51, -16.5 }, { 100000, -60.0 } };

    for (const auto& [moved, expected] : steps)
    {
        now += moved;
        p.catchUpPeakFall();
        EXPECT_NEAR (level.getCurrentValue(), expected, 1.0e-9) << moved;
    }

    // An empty function puts the real counter back for later tests.
    platform::setMillisecondCounterForTesting ({});
}

TEST (Meters, TimerNineWritesTheSectionsGainReductionUnderAAXOnly)
{
    {
        PluginProcessor p;
        p.prepareToPlay (44100.0, 512);
        EXPECT_FALSE (p.isTimerRunning (9));
    }

    // The wrapper type is read when the processor is constructed; the scope ends before
    // prepareToPlay, yet timer 9 still starts.
    std::unique_ptr<PluginProcessor> p;
    {
        ScopedWrapperType aax (juce::AudioProcessor::wrapperType_AAX);
        p = std::make_unique<PluginProcessor>();
    }

    p->prepareToPlay (44100.0, 512);
    EXPECT_TRUE (p->isTimerRunning (9));
    EXPECT_EQ (p->getTimerInterval (9), 50);

    // Hard compression in both sections, then OverDrive on and off.
    PluginProcessorSeam::parameterChanged (*p, pODSldr, 100.0f);
    PluginProcessorSeam::parameterChanged (*p, pThresholdSldr, -50.0f);
    PluginProcessorSeam::parameterChanged (*p, pRatioSldr, 6.0f);
    PluginProcessorSeam::parameterChanged (*p, pAttackSldr, 1.5f);
    auto loud = constantBlock (2, 512, 0.9);

    // Forty loud blocks, far over the -50 dB threshold, build gain reduction in both sections
    // before the readout is checked.
    for (int i = 0; i < 40; ++i)
    {
        auto main = loud, side = loud;
        p->subProcessor1.process (main, side);
        auto main2 = loud, side2 = loud;
        p->subProcessor2.process (main2, side2);
    }

    auto* gr = p->apvts.getParameter (pGRMeter);
    const auto section1 = p->subProcessor1.getGainReductionMean();
    const auto section2 = p->subProcessor2.getGainReductionMean();
    ASSERT_GT (section1, 0.5);
    ASSERT_GT (section2, 0.5);

    PluginProcessorSeam::startTimer (*p, 0, 1000);

    // With OverDrive on, the readout is the sum of both sections; with it off, it is section 1
    // alone.
    for (const float overDrive : { 100.0f, 0.0f })
    {
        PluginProcessorSeam::parameterChanged (*p, pODSldr, overDrive);
        // The OverDrive change is itself a watched edit, so the flag is cleared to test only the
        // readout's write.
        p->extraState.redDotPending.store (false);
        PluginProcessorSeam::timerCallback (*p, 9);

        const auto sum = overDrive > 0.0f ? section1 + section2 : section1;
        EXPECT_NEAR (gr->getValue(), PluginProcessorSeam::gainReductionParameterValue (sum), 1.0e-6f) << overDrive;
        EXPECT_FALSE (p->extraState.redDotPending.load()) << "the readout is no edit of the preset";
    }

    PluginProcessorSeam::stopTimer (*p, 0);
}

// The readings race pushReading on an audio thread against skip on a timer thread, while this
// thread reads. Every value read must stay inside the meter's range of -60 to 0 dB, even though
// -100 readings are pushed.
TEST (Meters, PeakLevelStaysWholeWhileTheAudioThreadAndTheTimerDriveIt)
{
    MeterPeakLevel level;
    level.reset (1000);
    std::atomic<bool> running { true };

    std::thread audio ([&] {
        juce::Random random (1);

        while (running.load())
            level.pushReading (random.nextFloat() > 0.5f ? -60.0f * random.nextFloat() : -100.0f);
    });

    std::thread timer ([&] {
        while (running.load())
            level.skip (7);
    });

    for (int i = 0; i < 200000; ++i)
    {
        const auto value = level.getCurrentValue();
        ASSERT_TRUE (value >= -60.0 && value <= 0.0) << value;
    }

    running.store (false);
    audio.join();
    timer.join();
}
