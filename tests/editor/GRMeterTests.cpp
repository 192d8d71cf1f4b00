/*
 * Tests GRMeter, a component that reads a value from a callback on each tick, ramps a shown value
 * toward it, and draws the matching frame of its FilmStrip beside a number text. The Meter fixture
 * stops the meter's own timer and drives timerCallback (0) itself, waiting after each tick for
 * PictureSeam to finish the frames prepared ahead of a repaint. The tests cover ramp timing, the
 * mapping from reading to frame and text, theme switches, setups with nothing to draw, and which
 * repaints and decodes happen with the window shown or hidden. The row comments give the frame as
 * (frames - 1) x (reading / full scale) raised to the last constructor argument: 12 dB full scale
 * with 0.9 for the output stage, 50 with 0.5 for sections.
 */
#include <gtest/gtest.h>

#include "editor/GRMeter.h"
#include "support/PictureSeam.h"
#include "support/RepaintRecorder.h"
#include "support/NonFinite.h"

#include <cmath>
#include <limits>

namespace
{

    // The panel's two meters, fed from a reading the test sets.
    struct Meter
    {
        // The output stage gets 99 frames and sections 141; the lambda reads `reading`, which is
        // declared before `meter` and so is already set when the meter is constructed.
        explicit Meter (meters::GRMeter::GRTypes type)
            : meter (
                type, [this] { return reading; },
                type == meters::GRMeter::outputStage ? 99 : 141,
                type != meters::GRMeter::outputStage,
                type == meters::GRMeter::outputStage ? 0.9f : 0.5f)
        {
            // Sections reach their last frame at 50, so the 60.0 row below clamps to frame 140.
            if (type == meters::GRMeter::sections)
                meter.fullScale = 50.0f;

            meter.setSize (104, 34);

            // Only the test's ticks move the meter: the real timer would tick
            // too while messages are delivered, as often as the machine allows.
            timerStarted = meter.isTimerRunning (0) ? meter.getTimerInterval (0) : 0;
            meter.stopTimer (0);
        }

        // Each tick is followed by a wait for the frames prepared for the next repaint, so a test
        // can paint or check decode counts right after.
        void ticks (int n)
        {
            for (int i = 0; i < n; ++i)
            {
                meter.timerCallback (0);
                PictureSeam::waitForPrepared();
            }
        }

        // Paints into a fresh, fully transparent image of the meter's size without any window, so
        // untouched pixels keep alpha 0.
        juce::Image paint()
        {
            juce::Image image (juce::Image::ARGB, meter.getWidth(), meter.getHeight(), true);
            juce::Graphics g (image);
            meter.paintEntireComponent (g, false);
            return image;
        }

        float reading = 0.0f;
        meters::GRMeter meter;
        int timerStarted = 0;
    };
}

TEST (GRMeter, NewReadingIsReachedOnTheThirdTickAndAnUnchangedOneNeverRestartsTheRamp)
{
    PictureSeam seam;
    Meter m (meters::GRMeter::outputStage);
    EXPECT_EQ (m.timerStarted, 40);

    m.ticks (3);
    // With the reading at 0, three ticks leave the shown text at "0.0".
    EXPECT_EQ (m.meter.valueText(), "0.0");

    m.reading = 6.0f;
    // The ramp reaches 6.0 on the third tick, and the fourth tick shows the value staying put.
    const char* expected[] = { "2.8", "5.5", "6.0", "6.0" };

    for (auto* text : expected)
    {
        m.ticks (1);
        EXPECT_EQ (m.meter.valueText(), juce::String (text));
    }

    // A ramp under way is left to finish while the reading stays the same.
    m.reading = 0.0f;
    m.ticks (1);
    const auto afterOne = m.meter.shown.getCurrentValue();
    m.ticks (1);
    // Each tick moves the value by one fixed step set when the ramp starts: the distance (6 -
    // 0.001) x 101 / 220, about 2.754. That same step gives the 2.8 and 5.5 above, and the 0.001
    // matches the sections row where a reading of 0 lands on frame 1.
    EXPECT_NEAR (m.meter.shown.getCurrentValue(), afterOne - (6.0f - 0.001f) * 101.0f / 220.0f, 1.0e-4f);
}

TEST (GRMeter, ReadingToFrameAndText)
{
    PictureSeam seam;

    struct Row
    {
        meters::GRMeter::GRTypes type;
        float reading;
        int frame;
        const char* text;
    };

    // Negatives, NaN and minus infinity all show frame 0 and "0.0". Above full scale the frame
    // clamps to the last one while the text keeps the reading, as 14.2 shows, but infinity's text
    // is cut back to the full scale "12.0".
    const Row rows[] = {
        { meters::GRMeter::outputStage, 0.0f, 0, "0.0" },
        { meters::GRMeter::outputStage, -5.0f, 0, "0.0" },
        { meters::GRMeter::outputStage, notANumber<float>, 0, "0.0" },
        { meters::GRMeter::outputStage, -infinity<float>, 0, "0.0" },
        { meters::GRMeter::outputStage, 3.0f, 28, "3.0" }, // 98 * 0.25^0.9 = 28.1
        { meters::GRMeter::outputStage, 6.0f, 53, "6.0" }, // 98 * 0.5^0.9 = 52.5
        { meters::GRMeter::outputStage, 12.0f, 98, "12.0" },
        { meters::GRMeter::outputStage, 14.2f, 98, "14.2" },
        { meters::GRMeter::outputStage, infinity<float>, 98, "12.0" },
        { meters::GRMeter::sections, 0.0f, 1, "0.0" }, // 140 * sqrt(0.001 / 50) = 0.63
        { meters::GRMeter::sections, 2.0f, 28, "2.0" },
        { meters::GRMeter::sections, 12.5f, 70, "12.5" },
        { meters::GRMeter::sections, 60.0f, 140, "60.0" },
    };

    for (const auto& row : rows)
    {
        Meter m (row.type);
        m.reading = row.reading;
        m.ticks (3);
        // Three ticks are enough for any ramp from 0 to reach the row's reading.
        EXPECT_EQ (m.meter.currentFrame(), row.frame) << row.reading;
        EXPECT_EQ (m.meter.valueText(), juce::String (row.text)) << row.reading;

        // What is drawn is that frame of the type's strip.
        int number = 0, frame = -1;
        ASSERT_TRUE (PictureSeam::identify (m.paint().getPixelAt (1, 1), number, frame)) << row.reading;
        // In the default theme the output stage draws picture 101 and sections draw picture 49.
        EXPECT_EQ (number, row.type == meters::GRMeter::outputStage ? 101 : 49);
        EXPECT_EQ (frame, row.frame) << row.reading;
    }
}

TEST (GRMeter, ThemeSwitchesKeepExactlyTheStripsFrames)
{
    PictureSeam seam;
    Meter sections (meters::GRMeter::sections);
    Meter output (meters::GRMeter::outputStage);

    // setup reloads the strip for the new theme and paint asks for a frame; waitForNewLook waits
    // for that off-paint work, and releaseUnused then frees the strip of the theme just left.
    for (int theme : { 1, 0, 1 })
    {
        for (auto* m : { &sections, &output })
        {
            m->meter.theme = theme;
            m->meter.setup();
            m->paint();
        }

        ASSERT_TRUE (PictureSeam::waitForNewLook());
        FilmStrip::releaseUnused();

        // Only the sections meter changes picture with the theme (140 versus 49); the frame counts
        // stay 141 and 99.
        EXPECT_EQ (sections.meter.frames.getImageNumber(), theme == 1 ? 140 : 49);
        EXPECT_EQ (sections.meter.frames.getNumFrames(), 141);
        EXPECT_EQ (output.meter.frames.getImageNumber(), 101);
        EXPECT_EQ (output.meter.frames.getNumFrames(), 99);
    }

    // The other theme's strip is let go after each switch.
    EXPECT_EQ (seam.decodes (49), 1);
    // Theme 1 appears twice with a release of its strip in between, so 140 is decoded twice, while
    // 49 and 101 stay at one decode each.
    EXPECT_EQ (seam.decodes (140), 2);
    EXPECT_EQ (seam.decodes (101), 1);
}

TEST (GRMeter, NoFramesNoScaleOrNoSourceDrawNothingAndNeverFail)
{
    PictureSeam seam;

    auto isBlank = [] (const juce::Image& image) {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return false;
        return true;
    };

    // A meter made with zero frames has no frame to pick, reports -1, and its paint leaves every
    // pixel transparent.
    meters::GRMeter noFrames (
        meters::GRMeter::outputStage, [] { return 6.0f; }, 0, false, 0.9f);
    noFrames.setSize (104, 34);
    noFrames.timerCallback (0);
    EXPECT_EQ (noFrames.currentFrame(), -1);

    Meter noScale (meters::GRMeter::outputStage);
    // A full scale of zero also gives no frame and a blank paint.
    noScale.meter.fullScale = 0.0f;
    noScale.reading = 6.0f;
    noScale.ticks (3);
    EXPECT_EQ (noScale.meter.currentFrame(), -1);
    EXPECT_TRUE (isBlank (noScale.paint()));

    // A null source never fails a tick; the meter stays on frame 0.
    meters::GRMeter noSource (meters::GRMeter::outputStage, nullptr, 99, false, 0.9f);
    noSource.timerCallback (0);
    EXPECT_EQ (noSource.currentFrame(), 0);

    juce::Image image (juce::Image::ARGB, 104, 34, true);
    juce::Graphics g (image);
    noFrames.paintEntireComponent (g, false);
    EXPECT_TRUE (isBlank (image));
}

TEST (GRMeter, RepaintsItsBoundsOnlyWhenItsFrameOrNumberChanges)
{
    PictureSeam seam;
    // While this object lives, screen.shown decides whether the meter counts as being on screen.
    repainttest::ScreenAnswer screen;

    for (auto type : { meters::GRMeter::outputStage, meters::GRMeter::sections })
    {
        Meter m (type);
        juce::Component parent;
        parent.setSize (300, 200);
        parent.addAndMakeVisible (m.meter);
        m.meter.setTopLeftPosition (50, 60);
        RepaintRecorder recorder (parent);

        // At rest: nothing after the first tick.
        m.reading = 4.0f;
        m.ticks (3);
        // Once the ramp has settled, 100 ticks on an unchanged reading request no repaint at all.
        EXPECT_TRUE (recorder.during ([&] { m.ticks (100); }).isEmpty()) << type;

        // Moving: its own bounds, and the drawing changes nowhere else.
        m.reading = 9.0f;
        auto before = repainttest::paint (parent);
        const auto moving = recorder.during ([&] { m.ticks (1); });
        // A moving meter repaints exactly its own bounds in the parent, and comparing paints
        // before and after shows no changed pixel outside that area.
        EXPECT_EQ (moving.getBounds(), m.meter.getBounds()) << type;
        EXPECT_EQ (repainttest::changesOutside (before, repainttest::paint (parent), moving), 0) << type;

        // While hidden the ramp goes on unseen; the first tick on screen shows where it is.
        screen.shown = false;
        m.reading = 1.0f;
        // Hidden, the ticks request nothing, yet the ramp keeps moving, so the first tick back on
        // screen repaints once and already shows "1.0".
        EXPECT_TRUE (recorder.during ([&] { m.ticks (100); }).isEmpty()) << type;
        screen.shown = true;
        EXPECT_EQ (recorder.during ([&] { m.ticks (1); }).getBounds(), m.meter.getBounds()) << type;
        EXPECT_EQ (m.meter.valueText(), "1.0");
    }
}

TEST (GRMeter, AFrameNotShownBeforeIsMadeBeforeTheRepaintSoThePaintOnlyCopiesIt)
{
    PictureSeam seam;
    repainttest::ScreenAnswer screen;
    Meter m (meters::GRMeter::sections);
    juce::Component parent;
    parent.setSize (300, 200);
    parent.addAndMakeVisible (m.meter);
    RepaintRecorder recorder (parent);
    m.paint(); // the first paint makes what it shows

    m.reading = 20.0f;
    // The tick asks for a frame not made before, so the repaint is held back until the seam has
    // prepared it.
    EXPECT_TRUE (recorder.during ([&] { m.meter.timerCallback (0); }).isEmpty()) << "waits for its frame";
    const auto shown = recorder.during ([&] { ASSERT_TRUE (PictureSeam::waitForPrepared()); });
    EXPECT_EQ (shown.getBounds(), m.meter.getBounds());

    const auto decodes = seam.totalDecodes();
    int number = 0, frame = -1;
    ASSERT_TRUE (PictureSeam::identify (m.paint().getPixelAt (1, 1), number, frame));
    EXPECT_EQ (frame, m.meter.currentFrame());
    // The paint after that only copies the prepared frame and triggers no decode.
    EXPECT_EQ (seam.totalDecodes(), decodes);

    // The rest of the ramp, frames made ahead of each repaint, then at rest.
    m.ticks (3);
    EXPECT_EQ (m.meter.valueText(), "20.0");
    // The ramp to 20.0 needs two more new frames; the third tick is at rest, and the paint after
    // it decodes nothing.
    EXPECT_EQ (seam.totalDecodes(), decodes + 2);
    m.paint();
    EXPECT_EQ (seam.totalDecodes(), decodes + 2);

    // Nothing is made for a window nobody sees; seen again, its frame is.
    screen.shown = false;
    m.reading = 40.0f;
    m.ticks (10);
    // Ten hidden ticks make no frames; the first tick back on screen makes exactly one and
    // repaints the meter's bounds.
    EXPECT_EQ (seam.totalDecodes(), decodes + 2);
    screen.shown = true;
    EXPECT_EQ (recorder.during ([&] { m.ticks (1); }).getBounds(), m.meter.getBounds());
    EXPECT_EQ (seam.totalDecodes(), decodes + 3);
}
