/*
 * Tests IOMeter, a panel that turns six reading callbacks (input and output RMS and peak, left and
 * right gain reduction) into needles, numbers, LEDs and bar frames, with a mode knob whose choice
 * is stored in the processor's extra state. The IOMeterTest fixture builds a meter over its
 * Readings, stops the tick timer and drives ticks itself, waiting for PictureSeam after each so
 * the next repaint's frames are ready. Hold timers would end on the framework's clock, so tests
 * either stop them to keep a hold or call endHolds to finish it. The tests cover clamping and
 * formatting of numbers, rise-hold-fall timing, frame choices, stored mode and clicks, mono
 * layout, strip counts across mode and theme switches, the envelope follower's arithmetic, knob
 * placement in a panel, and which areas repaint and when.
 */
#include <gtest/gtest.h>
#include "support/InfoDumpClicks.h"

#include "KnobRig.h"
#include "presets/PresetFormat.h"
#include "support/MessagePump.h"
#include "editor/IOMeter.h"
#include "editor/MeterScale.h"
#include "support/PictureSeam.h"
#include "support/RepaintRecorder.h"
#include "processor/Globals.h"
#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorSeam.h"
#include "support/NonFinite.h"

#include <cmath>
#include <limits>

namespace
{

    struct Readings
    {
        // The defaults are the readings of silence: levels at -60 and no gain reduction.
        float inRms = -60.0f, inPeak = -60.0f, outRms = -60.0f, outPeak = -60.0f, grLeft = 0.0f, grRight = 0.0f;
    };

    // A meter at the face's own size, fed from readings the test sets.
    class IOMeterTest : public ::testing::Test
    {
    protected:
        IOMeter& makeMeter()
        {
            // Each call replaces the previous meter through the unique_ptr, so a reference from an
            // earlier call must not be used after another call.
            meter = std::make_unique<IOMeter> (
                processor,
                [this] { return readings.inRms; }, [this] { return readings.inPeak; },
                [this] { return readings.outRms; }, [this] { return readings.outPeak; },
                [this] { return readings.grLeft; }, [this] { return readings.grRight; });
            meter->setSize (483, 405);

            // The editor's clock takes the tick over from the meter's own timer; here
            // the test's calls are that clock. Left running, the timer ticked the
            // meter again whenever a wait for frames delivered messages.
            meter->stopTimer (IOMeter::tickTimer);
            // Callers keep the returned reference; the meter itself stays owned by the fixture.
            return *meter;
        }

        // A hold runs on the framework's clock, which a test does not wait for:
        // it ends every hold under way, as time passing would.
        void endHolds()
        {
            // Calling a hold's callback by hand is what ends that hold, as the RiseShows test
            // checks.
            for (int id : { IOMeter::inRmsHold, IOMeter::outRmsHold, IOMeter::inPeakHold,
                            IOMeter::outPeakHold, IOMeter::grLeftHold, IOMeter::grRightHold })
                if (meter->isTimerRunning (id))
                    meter->timerCallback (id);
        }

        // Inside a panel at twice the design size, placed as the panel places it
        // (after adding it, so the knob sees the panel's size).
        IOMeter& makeMeterInPanel (juce::Component& panel, juce::Rectangle<int> bounds)
        {
            // The panel is twice the design size of 962 x 411.
            processor.designHeight = 411.0;
            panel.setSize (1924, 822);
            auto& m = makeMeter();
            // Makeing the size zero first means the setBounds after adding is always a real
            // change, so the meter lays out again even when the bounds equal makeMeter's 483 x
            // 405.
            m.setSize (0, 0);
            panel.addAndMakeVisible (m);
            m.setBounds (bounds);
            return m;
        }

        void ticks (int n)
        {
            for (int i = 0; i < n; ++i)
            {
                meter->timerCallback (IOMeter::tickTimer);
                PictureSeam::waitForPrepared();
            }
        }

        juce::Image paint()
        {
            juce::Image image (juce::Image::ARGB, meter->getWidth(), meter->getHeight(), true);
            juce::Graphics g (image);
            meter->paintEntireComponent (g, false);
            return image;
        }

        void setMode (int mode)
        {
            // Synchronous notification applies the mode change before setMode returns.
            meter->modeSldr.setValue (mode, juce::sendNotificationSync);
        }

        void makeMono()
        {
            auto layout = processor.getBusesLayout();
            layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
            layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
            ASSERT_TRUE (processor.setBusesLayout (layout));
        }

        // Pixels of a text colour inside a rectangle of the meter's 962 x 411 units.
        int countPixels (const juce::Image& image, juce::Rectangle<int> units, std::function<bool (juce::Colour)> match)
        {
            // Converts face units to pixels with integer division; for example x = 50 on a
            // 483-wide image gives 50 * 483 / 962 = 25.
            const auto area = juce::Rectangle<int> (units.getX() * image.getWidth() / 962, units.getY() * image.getHeight() / 411,
                                                    units.getWidth() * image.getWidth() / 962, units.getHeight() * image.getHeight() / 411);
            int count = 0;

            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    count += match (image.getPixelAt (x, y)) ? 1 : 0;

            return count;
        }

        // Loose thresholds accept anti-aliased text pixels while still telling red from white.
        static bool isRed (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 60 && c.getBlue() < 60; }
        static bool isWhite (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200; }

        // Declared before meter so the meter's strips go through this seam and the seam outlives
        // them; readings is also destroyed after the meter whose lambdas read it.
        PictureSeam seam;
        PluginProcessor processor;
        Readings readings;
        std::unique_ptr<IOMeter> meter;
    };
}

TEST_F (IOMeterTest, ReadingsBecomeTheDisplayedNumbers)
{
    struct Row
    {
        float inRms, inPeak, grLeft;
        const char* rmsText;
        const char* peakText;
        const char* grText;
    };

    // RMS shows 3 dB above its reading and peak shows it as is, both clamped to -60 to 12; for
    // example -23.456 becomes -20.46. Gain reduction is clamped to 0 to 50, and NaN or infinities
    // land on the nearest bound.
    const Row rows[] = {
        { -60.0f, -60.0f, 0.0f, "-57.00", "-60.0", "0.00" },
        { -63.0f, -80.0f, -4.0f, "-60.00", "-60.0", "0.00" },
        { -100.0f, -100.0f, -0.0f, "-60.00", "-60.0", "0.00" },
        { -23.456f, -6.04f, 6.254f, "-20.46", "-6.0", "6.25" },
        { 20.0f, 15.0f, 80.0f, "12.00", "12.0", "50.00" },
        { notANumber<float>, notANumber<float>, notANumber<float>, "-60.00", "-60.0", "0.00" },
        { -infinity<float>, -infinity<float>, -infinity<float>, "-60.00", "-60.0", "0.00" },
        { infinity<float>, infinity<float>, infinity<float>, "12.00", "12.0", "50.00" },
    };

    for (const auto& row : rows)
    {
        // Each row starts from silence on a fresh meter, so one tick shows the row's values
        // straight away.
        readings = {};
        readings.inRms = row.inRms;
        readings.inPeak = row.inPeak;
        readings.grLeft = row.grLeft;
        auto& m = makeMeter();
        ticks (1);

        EXPECT_EQ (meters::numberText (m.inRmsShown.getCurrentValue(), 2), juce::String (row.rmsText)) << row.inRms;
        EXPECT_EQ (meters::numberText (m.inPeakShown.getCurrentValue(), 1), juce::String (row.peakText)) << row.inPeak;
        EXPECT_EQ (meters::numberText (m.grLeftShown.getCurrentValue(), 2), juce::String (row.grText)) << row.grLeft;
        // The untouched output RMS reading of -60 shows as -57 after the 3 dB offset.
        EXPECT_EQ (m.outRmsShown.getCurrentValue(), -57.0f);
    }
}

TEST (MeterNumbers, RepeatedAndInterleavedNumbersReadAsTheirOwnFormatting)
{
    struct Row
    {
        float value;
        int decimals;
        const char* text;
    };

    // -0.0 prints without a sign while -0.004 prints "-0.00", and 99.96 rounds up to "100.0".
    const Row rows[] = { { -0.0f, 2, "0.00" }, { 0.0f, 1, "0.0" }, { -57.0f, 2, "-57.00" }, { 12.04f, 1, "12.0" }, { 3.14159f, 1, "3.1" }, { 3.14159f, 2, "3.14" }, { -0.004f, 2, "-0.00" }, { 99.96f, 1, "100.0" } };

    // Over and over in changing order, so that remembered texts meet other numbers.
    for (int round = 0; round < 50; ++round)
        for (size_t i = 0; i < std::size (rows); ++i)
        {
            // The stride round + 1 reorders the rows; for example round 1 visits 0, 2, 4, 6, 0, 2,
            // 4, 6, so texts remembered for one number meet others.
            const auto& row = rows[(i * (size_t) (round + 1)) % std::size (rows)];
            EXPECT_EQ (meters::numberText (row.value, row.decimals), juce::String (row.text)) << row.value << " " << row.decimals;
        }

    // Adding 0.0f turns a negative zero into positive zero before the reference formatting; every
    // value from -111 to 111 in steps of 0.037 must match juce's own two-decimal text.
    for (int i = -3000; i <= 3000; ++i)
        EXPECT_EQ (meters::numberText ((float) i * 0.037f, 2), juce::String ((float) i * 0.037f + 0.0f, 2)) << i;
}

TEST_F (IOMeterTest, UnsetSourcesAreNeverCalledAndLeaveTheMeterAtRest)
{
    // With every source null, 40 ticks read nothing: RMS stays at -60 without the 3 dB offset,
    // which only applies to a reading, and the input level frame drawn is 0.
    IOMeter m (processor, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    m.setSize (483, 405);

    for (int i = 0; i < 40; ++i)
        m.timerCallback (IOMeter::tickTimer);

    EXPECT_EQ (m.inRmsShown.getCurrentValue(), -60.0f);
    EXPECT_EQ (m.outPeakShown.getCurrentValue(), -60.0f);
    EXPECT_EQ (m.grLeftShown.getCurrentValue(), 0.0f);
    juce::Image image (juce::Image::ARGB, 483, 405, true);
    juce::Graphics g (image);
    m.paintEntireComponent (g, false);
    EXPECT_EQ (m.drawnFrames.inLevel, 0);
}

TEST_F (IOMeterTest, PeakNumberTurnsRedFromMinusThreeByTheLatestReadingWhileTheHeldNumberStays)
{
    auto& m = makeMeter();
    // Boxes in face units around the peak numbers.
    const juce::Rectangle<int> inPeakBox (50, 30, 150, 22), outPeakBox (750, 30, 150, 22);

    readings.inPeak = readings.outPeak = 6.0f;
    ticks (1);

    // Held for as long as the test looks, however long its waits for frames take.
    m.stopTimer (IOMeter::inPeakHold);
    m.stopTimer (IOMeter::outPeakHold);

    // The colour follows the latest reading while the number stays at the held 6.0: exactly -3.0
    // makes both peak numbers red.
    readings.inPeak = readings.outPeak = -3.0f;
    ticks (1);
    EXPECT_EQ (meters::numberText (m.inPeakShown.getCurrentValue(), 1), "6.0");
    auto image = paint();
    EXPECT_GT (countPixels (image, inPeakBox, isRed), 10);
    EXPECT_EQ (countPixels (image, inPeakBox, isWhite), 0);
    EXPECT_GT (countPixels (image, outPeakBox, isRed), 10);

    // Only 0.01 dB below -3 the same held 6.0 turns white.
    readings.inPeak = readings.outPeak = -3.01f;
    ticks (1);
    EXPECT_EQ (meters::numberText (m.inPeakShown.getCurrentValue(), 1), "6.0");
    image = paint();
    EXPECT_EQ (countPixels (image, inPeakBox, isRed), 0);
    EXPECT_GT (countPixels (image, inPeakBox, isWhite), 10);
    EXPECT_EQ (countPixels (image, outPeakBox, isRed), 0);
}

TEST_F (IOMeterTest, RiseShowsAtOnceHoldsThenFallsInElevenTicks)
{
    auto& m = makeMeter();
    EXPECT_EQ (IOMeter::tickMilliseconds, 30);

    readings.inPeak = 0.0f;
    readings.outRms = -3.0f;
    readings.grLeft = 10.0f;
    ticks (1);
    // A rise shows at once: peak as read, output RMS -3 plus the offset gives 0, and gain
    // reduction 10.
    EXPECT_EQ (m.inPeakShown.getCurrentValue(), 0.0f);
    EXPECT_EQ (m.outRmsShown.getCurrentValue(), 0.0f);
    EXPECT_EQ (m.grLeftShown.getCurrentValue(), 10.0f);
    // Each rise starts its hold timer: 1000 ms for peak and gain reduction, 800 ms for RMS.
    EXPECT_EQ (m.getTimerInterval (IOMeter::inPeakHold), 1000);
    EXPECT_EQ (m.getTimerInterval (IOMeter::outRmsHold), 800);
    EXPECT_EQ (m.getTimerInterval (IOMeter::grLeftHold), 1000);

    // The holds end when the test says, not when a wait for frames happens to
    // deliver the framework's timers.
    for (int id : { IOMeter::inPeakHold, IOMeter::outRmsHold, IOMeter::grLeftHold })
        m.stopTimer (id);

    readings.inPeak = -22.0f;
    readings.outRms = -25.0f;
    readings.grLeft = 2.0f;
    // While the holds last, 30 ticks of lower readings change nothing.
    ticks (30);
    EXPECT_EQ (m.inPeakShown.getCurrentValue(), 0.0f);
    EXPECT_EQ (m.outRmsShown.getCurrentValue(), 0.0f);
    EXPECT_EQ (m.grLeftShown.getCurrentValue(), 10.0f);

    for (int id : { IOMeter::inPeakHold, IOMeter::outRmsHold, IOMeter::grLeftHold })
    {
        // A hold's callback ends the hold and stops its own timer.
        m.timerCallback (id);
        EXPECT_FALSE (m.isTimerRunning (id));
    }

    ticks (1);
    // Gain reduction drops to its reading at once after the hold, while peak falls by 2 dB on the
    // first tick.
    EXPECT_EQ (m.grLeftShown.getCurrentValue(), 2.0f);
    EXPECT_NEAR (m.inPeakShown.getCurrentValue(), -2.0f, 1.0e-4f);
    ticks (9);
    EXPECT_LT (m.inPeakShown.getCurrentValue(), -19.0f);
    EXPECT_GT (m.inPeakShown.getCurrentValue(), -22.0f);
    ticks (1);
    // The 22 dB fall is complete on the eleventh tick: after ten it is still between -22 and -19.
    // Output RMS (-25 plus 3) lands on -22 on the same tick.
    EXPECT_EQ (m.inPeakShown.getCurrentValue(), -22.0f);
    EXPECT_EQ (m.outRmsShown.getCurrentValue(), -22.0f);

    // A new rise holds again.
    readings.inPeak = -10.0f;
    // A rise in the middle of a fall jumps straight up, clears inPeakFalling and starts a new
    // hold.
    ticks (1);
    EXPECT_EQ (m.inPeakShown.getCurrentValue(), -10.0f);
    EXPECT_FALSE (m.inPeakFalling);
    EXPECT_TRUE (m.isTimerRunning (IOMeter::inPeakHold));
}

TEST_F (IOMeterTest, FramesForGainReductionFullScaleAndSilence)
{
    auto& m = makeMeter();
    int number = 0, frame = -1;

    // In mode 1, 6.25 dB of reduction draws frame 70 of the reduction strip, and the input level
    // bar is not drawn, so its frame is -1.
    setMode (1);
    readings.grLeft = 6.25f;
    ticks (1);
    paint();
    EXPECT_EQ (m.drawnFrames.gr, 70);
    EXPECT_EQ (m.drawnFrames.inLevel, -1);

    setMode (0);
    // RMS at -3 shows 0, the top of the scale: level frame 128 of 129, LED 47 of 48 and trimmed
    // bar 139 of 140. Picture 55 is drawn at (240, 150) and picture 127 at (30, 100).
    readings = { -3.0f, 0.0f, -3.0f, 0.0f, 0.0f, 0.0f };
    ticks (200);

    const auto image = paint();
    EXPECT_EQ (m.drawnFrames.inLevel, 128);
    EXPECT_EQ (m.drawnFrames.outLevel, 128);
    EXPECT_EQ (m.drawnFrames.trimmedIn, 139);
    EXPECT_EQ (m.drawnFrames.inLed, 47);
    EXPECT_EQ (m.drawnFrames.outLed, 47);
    ASSERT_TRUE (PictureSeam::identify (image.getPixelAt (240, 150), number, frame));
    EXPECT_EQ (number, 55);
    EXPECT_EQ (frame, 128);
    ASSERT_TRUE (PictureSeam::identify (image.getPixelAt (30, 100), number, frame));
    EXPECT_EQ (number, 127);
    EXPECT_EQ (frame, 47);

    readings = {};

    // With silence, a trim of 0 or -12 keeps every frame at 0.
    for (float txIn : { 0.0f, -12.0f })
    {
        processor.txInMirror.set (txIn);
        ticks (200);
        paint();

        EXPECT_EQ (m.drawnFrames.inLevel, 0);
        EXPECT_EQ (m.drawnFrames.outLevel, 0);
        EXPECT_EQ (m.drawnFrames.trimmedIn, 0) << txIn;
        EXPECT_EQ (m.drawnFrames.inLed, 0);
        EXPECT_EQ (m.drawnFrames.outLed, 0);
    }

    // The bar is the input after the trim: -57 dB + 24 dB shows.
    processor.txInMirror.set (24.0f);
    // The trimmed bar changes with no tick between the trim and the paint.
    paint();
    EXPECT_GT (m.drawnFrames.trimmedIn, 0);

    setMode (1);
    readings.grLeft = 0.0f;
    ticks (1);
    paint();
    EXPECT_EQ (m.drawnFrames.gr, 0);
}

TEST_F (IOMeterTest, StoredModeIsReadAtStartAndTheKnobWritesIt)
{
    InfoDumpClicks clicks (processor);

    {
        auto& m = makeMeter();
        ASSERT_TRUE (testpump::throughPosted());
        EXPECT_EQ (m.mode, 0);
        EXPECT_EQ (clicks.count, 0);
        // Before any write there is no stored mode, the state reads "Invalid Tree!!", and the
        // meter stays in mode 0 with no click.
        EXPECT_EQ (PluginProcessorSeam::getEXTRAState (processor, Globals::pIOMeterMode, Globals::pEXTRATree).toString(), "Invalid Tree!!");
    }

    // A stored 1.0 means mode 0, so nothing changes even after posted messages are delivered.
    PluginProcessorSeam::setEXTRAState (processor, 1.0, Globals::pIOMeterMode, Globals::pEXTRATree);
    {
        auto& m = makeMeter();
        ASSERT_TRUE (testpump::throughPosted());
        EXPECT_EQ (m.mode, 0);
        EXPECT_EQ (clicks.count, 0);
    }

    PluginProcessorSeam::setEXTRAState (processor, 2.0, Globals::pIOMeterMode, Globals::pEXTRATree);
    auto& m = makeMeter();
    EXPECT_EQ (m.mode, 0);
    // A stored 2.0 means mode 1, applied only after posted messages are delivered; mode 1 shows
    // background 52.
    ASSERT_TRUE (testpump::until ([&] { return m.mode == 1; }));
    EXPECT_EQ (m.background.getImageNumber(), 52);
    EXPECT_EQ (clicks.count, 0) << "showing the stored mode is no change";

    setMode (0);
    EXPECT_EQ ((double) PluginProcessorSeam::getEXTRAState (processor, Globals::pIOMeterMode, Globals::pEXTRATree), 1.0);
    setMode (1);
    EXPECT_EQ ((double) PluginProcessorSeam::getEXTRAState (processor, Globals::pIOMeterMode, Globals::pEXTRATree), 2.0);
    // Knob value 0 stores 1.0 and value 1 stores 2.0; each change by the knob adds one click,
    // while applying the stored mode added none.
    EXPECT_EQ (clicks.count, 2) << "one click for each new mode";
    EXPECT_EQ (m.mode, 1);
}

TEST_F (IOMeterTest, ClicksOnTheModeKnobSwitchModesAndItDrawsItsPosition)
{
    juce::Component panel;
    auto& m = makeMeterInPanel (panel, { 0, 0, 483, 405 });
    // Theme 0 and the meter-mode setup make the knob draw picture 20, whose frame is the knob's
    // position.
    m.modeLAF.theme = 0;
    m.modeLAF.setupLAF (LAFs::SliderLAF::meterMode);

    auto knobFrame = [&] {
        int number = 0, frame = -1;
        const auto image = paint();
        const auto centre = m.modeSldr.getBounds().getCentre();
        EXPECT_TRUE (PictureSeam::identify (image.getPixelAt (centre.x, centre.y), number, frame));
        EXPECT_EQ (number, 20);
        return frame;
    };

    EXPECT_EQ (knobFrame(), 0);

    for (int expected : { 1, 0, 1 })
    {
        {
            // The left button is only held for the mouseDown; each click toggles the mode, so the
            // modes go 1, 0, 1 and the background switches between 52 and 53.
            knobrig::HeldKeys left (juce::ModifierKeys::leftButtonModifier);
            m.modeLAF.mouseDown (knobrig::eventOn (m.modeSldr, { 10.0f, 10.0f }));
        }

        EXPECT_TRUE (testpump::until ([&] { return m.mode == expected; }));
        EXPECT_EQ (knobFrame(), expected);
        EXPECT_EQ (m.background.getImageNumber(), expected == 1 ? 52 : 53);
    }
}

TEST_F (IOMeterTest, MonoInputShowsOneCentredGainReductionNumber)
{
    // In face units: the stereo left and right gain reduction numbers, and the space between them
    // where a single centred number goes.
    const juce::Rectangle<int> leftBox (273, 287, 100, 46), centreOnly (450, 287, 120, 46), rightBox (607, 287, 170, 46);

    auto& stereo = makeMeter();
    setMode (1);
    readings.grLeft = readings.grRight = 3.0f;
    ticks (1);
    auto image = paint();
    EXPECT_GT (countPixels (image, leftBox, isWhite), 10);
    EXPECT_EQ (countPixels (image, centreOnly, isWhite), 0);
    EXPECT_GT (countPixels (image, rightBox, isWhite), 10);
    EXPECT_EQ (stereo.captionFrames.getImageNumber(), 50);

    // The new meter picks up mode 1, stored by the setMode (1) above, only after posted messages
    // are delivered.
    makeMono();
    auto& mono = makeMeter();
    ASSERT_TRUE (testpump::until ([&] { return mono.mode == 1; })); // the stored mode
    ticks (1);
    image = paint();
    EXPECT_EQ (countPixels (image, leftBox, isWhite), 0);
    EXPECT_GT (countPixels (image, centreOnly, isWhite), 10);
    EXPECT_EQ (countPixels (image, rightBox, isWhite), 0);
    // Mono also switches the caption picture from 50 to 51.
    EXPECT_EQ (mono.captionFrames.getImageNumber(), 51);
}

TEST_F (IOMeterTest, ModeAndThemeSwitchesKeepEachStripsFrames)
{
    auto& m = makeMeter();

    // Frame counts must stay the same across every mode and theme switch: 129 per level strip, 141
    // for reduction, 2 captions, 48 per LED strip and 140 for the trimmed bar.
    auto expectCounts = [&] {
        EXPECT_EQ (m.inLevelFrames.getNumFrames(), 129);
        EXPECT_EQ (m.outLevelFrames.getNumFrames(), 129);
        EXPECT_EQ (m.grFrames.getNumFrames(), 141);
        EXPECT_EQ (m.captionFrames.getNumFrames(), 2);
        EXPECT_EQ (m.inLedFrames.getNumFrames(), 48);
        EXPECT_EQ (m.outLedFrames.getNumFrames(), 48);
        EXPECT_EQ (m.trimmedInFrames.getNumFrames(), 140);
    };

    for (int mode : { 1, 0, 1, 0 })
    {
        setMode (mode);
        paint();
        expectCounts();
    }

    for (int theme : { 1, 0, 1 })
    {
        m.theme = theme;
        m.checkTheme();
        paint();
        expectCounts();
    }

    // After the last switch to theme 1 the pictures are 149, 144, 145, 143 and 141.
    EXPECT_EQ (m.background.getImageNumber(), 149);
    EXPECT_EQ (m.inLevelFrames.getImageNumber(), 144);
    EXPECT_EQ (m.outLevelFrames.getImageNumber(), 145);
    EXPECT_EQ (m.grFrames.getImageNumber(), 143);
    EXPECT_EQ (m.captionFrames.getImageNumber(), 141);
}

TEST_F (IOMeterTest, EachModeFetchesOnlyItsOwnStripsOfTheCurrentTheme)
{
    auto& m = makeMeter();

    for (int i = 0; i < 5; ++i)
    {
        ticks (1);
        paint();
    }

    // Five ticks and paints in mode 0 decode 55 and 150 once each and never touch 54.
    EXPECT_EQ (seam.decodes (54), 0);
    EXPECT_EQ (seam.decodes (55), 1);
    EXPECT_EQ (seam.decodes (150), 1);

    setMode (1);
    paint();
    EXPECT_EQ (seam.decodes (54), 1);
    // Mode 1 decodes 54, and mode 0's level and trimmed strips are no longer loaded.
    EXPECT_FALSE (m.inLevelFrames.isLoaded());
    EXPECT_FALSE (m.trimmedInFrames.isLoaded());

    // No theme 1 picture is ever decoded while theme 0 is in use.
    for (int number : { 141, 142, 143, 144, 145, 148, 149 })
        EXPECT_EQ (seam.decodes (number), 0) << number;
}

TEST_F (IOMeterTest, EnvelopeFollowersRiseAndFallWithTheirCoefficients)
{
    auto& m = makeMeter();
    // k = -2π x 1000 / 44100 ≈ -0.14248, so attack exp(k / 0.5) ≈ 0.75205 and release exp(k / 0.7)
    // ≈ 0.81584. The release time goes through float so it matches a coefficient built from 0.7f.
    const auto k = -2.0 * juce::MathConstants<double>::pi * 1000.0 / 44100.0;
    const auto attack = (float) std::exp (k / 0.5);
    const auto release = (float) std::exp (k / (double) 0.7f);
    EXPECT_NEAR (attack, 0.75205f, 1.0e-5f);
    EXPECT_NEAR (release, 0.81584f, 1.0e-5f);

    // RMS detection: the state follows the square of the input.
    float y = 0.0f;

    for (float input : { 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.5f })
    {
        const auto x = input * input;
        // A one-pole follower on the squared input, using the attack factor while rising and
        // release while falling; the first sample gives y = 1 - 0.75205 = 0.24795, so the expected
        // output is sqrt(y) ≈ 0.49795.
        y = x + (x > y ? attack : release) * (y - x);
        EXPECT_NEAR (m.inputEnvelope.processSample (0, input), std::sqrt (y), 1.0e-6f) << input;
    }
}

TEST_F (IOMeterTest, KnobSitsAtItsPlaceInThePanelsDoublePixels)
{
    juce::Component panel;
    auto& m = makeMeterInPanel (panel, { 100, 100, 483, 405 });
    // At twice the design size, with the meter at (100, 100), the knob sits at (205, 340) with a
    // 75 x 39 size; at design size it roughly halves to 37 x 19.
    EXPECT_EQ (m.modeSldr.getBounds(), juce::Rectangle<int> (205, 340, 75, 39));

    panel.setSize (962, 411);
    m.setBounds (50, 50, 241, 202);
    EXPECT_EQ (m.modeSldr.getBounds(), juce::Rectangle<int> (102, 170, 37, 19));

    // A panel without a size yet leaves the knob where it was.
    panel.setSize (0, 0);
    // A zero-sized panel gives nothing to scale from, so the knob keeps its last bounds.
    m.setBounds (0, 0, 200, 100);
    EXPECT_EQ (m.modeSldr.getBounds(), juce::Rectangle<int> (102, 170, 37, 19));

    // Without a panel (and headless, without a display) the meter's own size stands in.
    panel.removeChildComponent (&m);
    // Once removed from the panel, the knob is laid out from the meter's own size and ends up with
    // a non-empty area.
    m.setBounds (0, 0, 962, 411);
    EXPECT_FALSE (m.modeSldr.getBounds().isEmpty());
}

TEST_F (IOMeterTest, RepaintsOnlyTheNeedlesNumbersAndLedsWhoseLookChanged)
{
    repainttest::ScreenAnswer screen;
    auto& m = makeMeter();
    RepaintRecorder recorder (m);

    // Areas of the face in its 962 x 411 units.
    const auto units = [&m] (float x, float y, float w, float h) {
        // Face units become pixels and are grown by 2 on each side, so an area rounded outward
        // still falls inside the allowed box.
        return juce::Rectangle<float> (x * m.getWidth() / 962.0f, y * m.getHeight() / 411.0f,
                                       w * m.getWidth() / 962.0f, h * m.getHeight() / 411.0f)
            .getSmallestIntegerContainer()
            .expanded (2);
    };
    const auto needles = units (134.7f, 82.2f, 739.8f, 197.3f);
    const auto inPeak = units (50, 30, 150, 22).getUnion (units (50, 50, 25, 200));
    const auto outPeak = units (750, 30, 150, 22).getUnion (units (880, 50, 25, 200));
    const auto left = units (273, 287, 170, 46), right = units (607, 287, 170, 46);

    struct Row
    {
        const char* name;
        int mode;
        std::function<void (Readings&)> change;
        juce::RectangleList<int> allowed;
    };

    // Each row changes one reading and lists where repaints may land: a peak repaints its number
    // and LED column, a level or left reduction moves the needles and its side's number, and right
    // reduction changes only its own number.
    const Row rows[] {
        { "input peak", 0, [] (Readings& r) { r.inPeak = -10.0f; }, juce::RectangleList<int> (inPeak) },
        { "output peak", 0, [] (Readings& r) { r.outPeak = -1.0f; }, juce::RectangleList<int> (outPeak) },
        { "input level", 0, [] (Readings& r) { r.inRms = -12.0f; }, juce::RectangleList<int> (needles.getUnion (left)) },
        { "output level", 0, [] (Readings& r) { r.outRms = -12.0f; }, juce::RectangleList<int> (needles.getUnion (right)) },
        { "reduction left", 1, [] (Readings& r) { r.grLeft = 9.0f; }, juce::RectangleList<int> (needles.getUnion (left)) },
        { "reduction right", 1, [] (Readings& r) { r.grRight = 9.0f; }, juce::RectangleList<int> (right) },
    };

    for (const auto& row : rows)
    {
        readings = {};
        setMode (row.mode);
        // Mode switches make that mode's pictures off the paint, so the wait below is needed
        // before ticking.
        paint(); // the mode's own pictures, made off the paint
        ASSERT_TRUE (PictureSeam::waitForNewLook());
        // The previous row's rise left a hold running; ending it lets 300 ticks bring every shown
        // value back to rest.
        endHolds(); // the last row's rise
        ticks (300);

        // At rest every number shows its reading: none is still held from the last row.
        for (auto [shown, value] : { std::pair (&m.inRmsShown, -57.0f), std::pair (&m.outRmsShown, -57.0f),
                                     std::pair (&m.inPeakShown, -60.0f), std::pair (&m.outPeakShown, -60.0f),
                                     std::pair (&m.grLeftShown, 0.0f), std::pair (&m.grRightShown, 0.0f) })
            EXPECT_EQ (shown->getCurrentValue(), value) << row.name;

        const auto askedBefore = screen.asked;
        EXPECT_TRUE (recorder.during ([&] { ticks (100); }).isEmpty()) << row.name << ": at rest";
        // At rest nothing changed, so the ticks never ask whether the window is shown.
        EXPECT_EQ (screen.asked, askedBefore) << row.name << ": nothing changed, so the window system is not asked";

        row.change (readings);
        const auto before = paint();
        const auto moving = recorder.during ([&] { ticks (1); });
        EXPECT_FALSE (moving.isEmpty()) << row.name;

        // Every repainted rectangle must lie inside the row's allowed area.
        for (auto area : moving)
            EXPECT_TRUE (row.allowed.containsRectangle (area)) << row.name << ": " << area.toString();

        const auto decodes = seam.totalDecodes();
        const auto after = paint();
        // The frames for the moved look were made before the repaint, so this paint decodes
        // nothing, and no pixel changes outside the repainted areas.
        EXPECT_EQ (seam.totalDecodes(), decodes) << row.name << ": the paint only copies frames made ahead";
        EXPECT_EQ (repainttest::changesOutside (before, after, moving), 0) << row.name;
    }
}

TEST_F (IOMeterTest, HiddenMeterKeepsMeasuringAndShowsTheCurrentValuesOnTheFirstTickOnScreen)
{
    repainttest::ScreenAnswer screen;
    auto& m = makeMeter();
    RepaintRecorder recorder (m);
    // Three hundred ticks bring the silent meter to rest before the last shown paint.
    ticks (300);
    const auto lastShown = paint();

    screen.shown = false;
    readings = { -6.0f, -3.0f, -6.0f, -3.0f, 0.0f, 0.0f };
    // Hidden, the new readings request no repaint at all.
    EXPECT_TRUE (recorder.during ([&] { ticks (100); }).isEmpty());

    // The followers moved while hidden, as they do on screen.
    EXPECT_GT (m.currentLook().frames.inLevel, 100);

    screen.shown = true;
    const auto shown = recorder.during ([&] { ticks (1); });
    EXPECT_EQ (repainttest::changesOutside (lastShown, paint(), shown), 0);
    // One tick back on screen repaints whatever changed, and the input level frame drawn is the
    // one the hidden ticks worked out.
    EXPECT_EQ (m.drawnFrames.inLevel, m.currentLook().frames.inLevel);
}
