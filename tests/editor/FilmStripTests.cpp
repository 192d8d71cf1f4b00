/*
 * Tests FilmStrip, which holds one numbered picture cut into equal frames, against PictureSeam,
 * which counts decodes per picture number and makes pixels whose colour names their number and
 * frame. Each test makes a PictureSeam first, so every strip made afterwards in that test goes
 * through it. The decode counts then show when a strip is decoded, how holders of the same number
 * share it, when releaseUnused frees it, and how a strip that arrives later repaints the component
 * given to setRepaintTarget. A RepaintCounter set as a component's cached image counts repaint
 * requests without a window.
 */
#include <gtest/gtest.h>

#include "support/MessagePump.h"
#include "editor/FilmStrip.h"
#include "editor/PictureSeam.h"

namespace
{
    // juce calls invalidate or invalidateAll on a component's cached image when the component is
    // asked to repaint, so each request adds one here; paint draws nothing because only the count
    // is checked.
    struct RepaintCounter : juce::CachedComponentImage
    {
        int repaints = 0;
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { ++repaints; return true; }
        bool invalidate (const juce::Rectangle<int>&) override { ++repaints; return true; }
        void releaseResources() override {}
    };

    // A component whose repaints are counted without a window.
    struct Watched : juce::Component
    {
        // setCachedComponentImage hands ownership to the component, so counter is only valid while
        // its Watched lives.
        RepaintCounter* counter = new RepaintCounter();
        Watched()
        {
            // A repaint only reaches the cached image of a visible component that has an area,
            // hence the size and setVisible before the image is set.
            setBounds (0, 0, 10, 10);
            setVisible (true);
            setCachedComponentImage (counter);
        }
    };

    // Only used to compare addresses, so two images pointing at the same pixels can be told apart
    // from copies.
    const juce::uint8* pixelsOf (const juce::Image& image)
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        return data.data;
    }

    // PictureSeam::identify reads this pixel's colour back as a picture number and frame index.
    juce::Colour centreOf (const juce::Image& image)
    {
        return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
    }
}

TEST (FilmStrip, NamingAPictureDecodesNothingAndKnowsItsGeometryFromTheInventory)
{
    PictureSeam seam;

    struct Row
    {
        int number, frames, frameWidth, frameHeight;
    };

    // Each row is a number, frame count and frame size; for example 33 has 121 frames of 138 x
    // 138. Rows 3 and 0 have no frames and a zero size, so they must report invalid.
    const Row rows[] = { { 33, 121, 138, 138 }, { 28, 101, 152, 403 }, { 16, 1, 1924, 822 },
                         { 20, 2, 75, 39 }, { 3, 0, 0, 0 }, { 0, 0, 0, 0 } };

    for (auto& row : rows)
    {
        FilmStrip strip (row.number);
        EXPECT_EQ (strip.getNumFrames(), row.frames) << row.number;
        EXPECT_EQ (strip.getFrameBounds(), juce::Rectangle<int> (row.frameWidth, row.frameHeight)) << row.number;
        EXPECT_EQ (strip.isValid(), row.frames > 0) << row.number;
        EXPECT_FALSE (strip.isLoaded());
    }

    // All the geometry above came without a single decode.
    EXPECT_EQ (seam.totalDecodes(), 0);
}

TEST (FilmStrip, FirstFrameAskedForDecodesTheStripOnceAndFramesShareItsPixels)
{
    PictureSeam seam;
    FilmStrip first (33), second (33);

    // Frames of 33 run from 0 to 120, so 121 and -1 lie just outside on either side.
    EXPECT_FALSE (first.getFrame (121).isValid());
    EXPECT_FALSE (first.getFrame (-1).isValid());
    EXPECT_EQ (seam.totalDecodes(), 0) << "an index outside the frames fetches nothing";

    const auto frame = first.getFrame (60);
    ASSERT_TRUE (frame.isValid());
    EXPECT_EQ (frame.getBounds(), juce::Rectangle<int> (138, 138));

    int number = 0, index = 0;
    ASSERT_TRUE (PictureSeam::identify (centreOf (frame), number, index));
    EXPECT_EQ (number, 33);
    EXPECT_EQ (index, 60);

    // The other holder's frames point into the very same pixels.
    const auto zero = second.getFrame (0);
    const auto one = second.getFrame (1);
    const juce::Image::BitmapData zeroData (zero, juce::Image::BitmapData::readOnly);
    EXPECT_EQ (pixelsOf (one), zeroData.getLinePointer (138));
    EXPECT_EQ (pixelsOf (frame), zeroData.getLinePointer (60 * 138));
    EXPECT_EQ (seam.decodes (33), 1);
}

TEST (FilmStrip, DrawFrameStretchesTheFrameAndDrawsNothingWithoutOne)
{
    PictureSeam seam;
    FilmStrip strip (35);
    juce::Image canvas (juce::Image::ARGB, 100, 100, true);
    juce::Graphics g (canvas);

    // Frame 80 is stretched over the 80 x 80 square at (10, 10), so the centre (50, 50) takes its
    // colour while (5, 5), outside the square, stays transparent.
    EXPECT_TRUE (strip.drawFrame (g, 80, { 10.0f, 10.0f, 80.0f, 80.0f }));
    EXPECT_EQ (canvas.getPixelAt (50, 50), PictureSeam::colourOf (35, 80));
    EXPECT_EQ (canvas.getPixelAt (5, 5).getAlpha(), 0);

    // Frame 81 of this strip and any frame of a default-made strip both return false and draw
    // nothing.
    EXPECT_FALSE (strip.drawFrame (g, 81, { 0.0f, 0.0f, 100.0f, 100.0f }));
    FilmStrip none;
    EXPECT_FALSE (none.drawFrame (g, 0, { 0.0f, 0.0f, 100.0f, 100.0f }));
}

TEST (FilmStrip, SwitchingThemesLetsTheOldPictureGoOnRelease)
{
    PictureSeam seam;
    FilmStrip knob (33);
    ASSERT_TRUE (knob.getFrame (0).isValid());

    // After setImage the knob holds only 114, so 33 has no holder left when releaseUnused runs.
    knob.setImage (114);
    ASSERT_TRUE (knob.getFrame (0).isValid());
    FilmStrip::releaseUnused();

    FilmStrip again (33);
    ASSERT_TRUE (again.getFrame (0).isValid());
    EXPECT_EQ (seam.decodes (33), 2) << "the dark strip was freed and had to be decoded again";

    // Still held pictures survive a release.
    FilmStrip::releaseUnused();
    // 114 is still held by knob, so the second release keeps it and it stays at one decode.
    FilmStrip bright (114);
    ASSERT_TRUE (bright.getFrame (0).isValid());
    EXPECT_EQ (seam.decodes (114), 1);
}

TEST (FilmStrip, HeavyStripArrivesFromTheWorkerAndRepaintsItsControl)
{
    // With this seam picture 28 is not ready on the first ask, while picture 16 is ready at once.
    PictureSeam seam (true, false);
    Watched control;
    FilmStrip attack (28), again (28);
    attack.setRepaintTarget (&control);

    EXPECT_FALSE (attack.getFrame (0).isValid()) << "nothing until the worker is done";
    EXPECT_FALSE (again.getFrame (0).isValid());

    // A light picture does not wait behind it.
    FilmStrip background (16);
    EXPECT_TRUE (background.getFrame (0).isValid());

    // The pump delivers messages until the seam has nothing pending; the finished strip must then
    // have asked the control to repaint at least once.
    ASSERT_TRUE (testpump::until ([&] { return ! seam.hasPendingDecodes(); }));
    EXPECT_GE (control.counter->repaints, 1);

    int number = 0, index = 0;
    ASSERT_TRUE (PictureSeam::identify (centreOf (attack.getFrame (100)), number, index));
    EXPECT_EQ (index, 100);
    // The second holder of 28 sees the same finished strip without a decode of its own.
    EXPECT_TRUE (again.getFrame (0).isValid());
    EXPECT_EQ (seam.decodes (28), 1);
}

TEST (FilmStrip, ControlDestroyedBeforeItsHeavyStripArrivesIsLeftAlone)
{
    PictureSeam seam (true, false);
    // The repaint target is destroyed while 45 is still pending; the test passes if the strip's
    // arrival leaves the dead control untouched and the strip still becomes usable.
    FilmStrip release (45);

    {
        Watched control;
        release.setRepaintTarget (&control);
        EXPECT_FALSE (release.getFrame (0).isValid());
    }

    ASSERT_TRUE (testpump::until ([&] { return ! seam.hasPendingDecodes(); }));
    EXPECT_TRUE (release.getFrame (0).isValid());
}

TEST (FilmStrip, EmbeddedPicturesThatLookAlikeAreDecodedOnce)
{
    // With this seam, pictures 33 and 21 yield the same pixels, so one decode serves both holders.
    PictureSeam seam (false, true);
    FilmStrip txIn (33), bias (21);

    const auto a = txIn.getFrame (0);
    const auto b = bias.getFrame (0);
    ASSERT_TRUE (a.isValid());
    EXPECT_EQ (a.getBounds(), juce::Rectangle<int> (138, 138));
    EXPECT_EQ (pixelsOf (a), pixelsOf (b));
    EXPECT_EQ (seam.totalDecodes(), 1);
}

TEST (FilmStrip, NumberForAPictureFollowsTheTheme)
{
    using P = artwork::Picture;

    struct Row
    {
        P picture;
        int theme, number;
    };

    // For example attack is 28 in theme 0 and 99 in theme 1, stepSwitch is 74 in both themes, and
    // animation in theme 1 maps to 0, which the first test shows has no frames.
    const Row rows[] = { { P::attack, 0, 28 }, { P::attack, 1, 99 }, { P::attackLit, 1, 97 },
                         { P::stepSwitch, 0, 74 }, { P::stepSwitch, 1, 74 }, { P::meterModeSwitch, 7, 20 },
                         { P::animation, 0, 58 }, { P::animation, 1, 0 } };

    for (auto& row : rows)
        EXPECT_EQ (FilmStrip::numberFor (row.picture, row.theme), row.number) << (int) row.picture << " " << row.theme;
}
