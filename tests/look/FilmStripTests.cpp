/*
 * Tests FilmStrip, which holds one numbered picture strip and gets its frames from the shared
 * PictureStore. The tests check that frame counts and sizes come without decoding. A frame is
 * decoded alone, once, and kept per pixel size under one byte budget that drops the least recently
 * used frames first. Frames are made ahead or at a new size off the paint, while the frame shown
 * before stands in, and they are let go when no holder or visible owner needs them. PictureSeam
 * and PictureStoreSeam count decodes and cached frames and set budgets and frame makers.
 * RepaintRecorder and testpump observe the repaints and delayed drops.
 */
#include <gtest/gtest.h>

#include "look/FilmStrip.h"
#include "look/PictureStoreSeam.h"
#include "look/SizeSettle.h"
#include "support/MessagePump.h"
#include "support/PictureSeam.h"
#include "support/RepaintRecorder.h"

#include <atomic>

namespace
{
    // Only the address is returned. Tests compare addresses, so equal results mean the two images
    // share one pixel buffer.
    const juce::uint8* pixelsOf (const juce::Image& image)
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        return data.data;
    }

    juce::Colour centreOf (const juce::Image& image)
    {
        return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
    }
}

// Numbers 3 and 0 have no frames. Their strips report empty bounds and are invalid, without any
// decode.
TEST (FilmStrip, NamingAPictureDecodesNothingAndKnowsItsGeometryFromTheInventory)
{
    PictureSeam seam;

    struct Row
    {
        int number, frames, frameWidth, frameHeight;
    };

    const Row rows[] = { { 33, 121, 138, 138 }, { 28, 101, 152, 403 }, { 16, 1, 1924, 822 }, { 20, 2, 75, 39 }, { 3, 0, 0, 0 }, { 0, 0, 0, 0 } };

    for (auto& row : rows)
    {
        FilmStrip strip (row.number);
        EXPECT_EQ (strip.getNumFrames(), row.frames) << row.number;
        EXPECT_EQ (strip.getFrameBounds(), juce::Rectangle<int> (row.frameWidth, row.frameHeight)) << row.number;
        EXPECT_EQ (strip.isValid(), row.frames > 0) << row.number;
        EXPECT_FALSE (strip.isLoaded());
    }

    EXPECT_EQ (seam.totalDecodes(), 0);
}

TEST (FilmStrip, AFrameIsDecodedAloneOnceAndSharedByEveryHolder)
{
    PictureSeam seam;
    FilmStrip first (33), second (33);

    // Index 121 is one past the last of strip 33's 121 frames.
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

    // The other holder gets the very same pixels, and only that frame was made.
    EXPECT_EQ (pixelsOf (second.getFrame (60)), pixelsOf (frame));
    EXPECT_EQ (seam.decodes (33), 1);
    EXPECT_EQ (seam.cachedFrames (33), 1);

    ASSERT_TRUE (second.getFrame (61).isValid());
    // A neighbouring frame costs one more decode, so frames are decoded one at a time, not as a
    // whole strip.
    EXPECT_EQ (seam.decodes (33), 2);
}

TEST (FilmStrip, DrawFrameStretchesTheFrameAndDrawsNothingWithoutOne)
{
    PictureSeam seam;
    FilmStrip strip (35);
    juce::Image canvas (juce::Image::ARGB, 100, 100, true);
    juce::Graphics g (canvas);

    // The destination runs from 10 to 90 on each axis. Pixels 10 and 89 get the frame, and 5 and
    // 90 stay transparent.
    EXPECT_TRUE (strip.drawFrame (g, 80, { 10.0f, 10.0f, 80.0f, 80.0f }));
    EXPECT_EQ (canvas.getPixelAt (50, 50), PictureSeam::colourOf (35, 80));
    EXPECT_EQ (canvas.getPixelAt (10, 10), PictureSeam::colourOf (35, 80));
    EXPECT_EQ (canvas.getPixelAt (89, 89), PictureSeam::colourOf (35, 80));
    EXPECT_EQ (canvas.getPixelAt (5, 5).getAlpha(), 0);
    EXPECT_EQ (canvas.getPixelAt (90, 90).getAlpha(), 0);

    // False both for this frame index and for a strip built with no picture.
    EXPECT_FALSE (strip.drawFrame (g, 81, { 0.0f, 0.0f, 100.0f, 100.0f }));
    FilmStrip none;
    EXPECT_FALSE (none.drawFrame (g, 0, { 0.0f, 0.0f, 100.0f, 100.0f }));
}

TEST (FilmStrip, UnderARepaintOfManySpotsEachSpotShowsTheFrameAndNothingElseIsTouched)
{
    // Real art, so a frame landing a pixel off would show.
    PictureSeam realArt (false);
    FilmStrip stars (FilmStrip::numberFor (artwork::Picture::animation, 0), 60);
    const juce::Rectangle<int> area (7, 5, 300, 90);
    // Made at the area's own size, so that drawing it unscaled gives the reference.
    const auto frame = stars.getFrame (23, area.withZeroOrigin());
    ASSERT_TRUE (frame.isValid());

    juce::RectangleList<int> spots;
    // Each row is 13 pixels below the last and starts at x = 0, 5 or 10 in turn. For example, y =
    // 39 starts at 0 again. Spots are 9 x 6 and 17 apart.
    for (int y = 0; y < 100; y += 13)
        for (int x = (y / 13) % 3 * 5; x < 320; x += 17)
            spots.add ({ x, y, 9, 6 });

    for (auto opacity : { 1.0f, 0.5f })
    {
        const auto grey = juce::Colour (0xff406080);
        juce::Image canvas (juce::Image::ARGB, 320, 100, true), expected (juce::Image::ARGB, 320, 100, true);
        canvas.clear (canvas.getBounds(), grey);
        expected.clear (expected.getBounds(), grey);

        {
            juce::Graphics g (canvas);
            g.reduceClipRegion (spots);
            ASSERT_TRUE (stars.drawFrame (g, 23, area.toFloat(), opacity));
        }

        {
            juce::Graphics g (expected);
            g.reduceClipRegion (spots);
            g.setOpacity (opacity);
            g.drawImageAt (frame, area.getX(), area.getY());
        }

        // Every pixel inside and outside the spots must match, at full and at half opacity.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 320; ++x)
                ASSERT_EQ (canvas.getPixelAt (x, y), expected.getPixelAt (x, y)) << x << "," << y << " opacity " << opacity;
    }
}

TEST (FilmStrip, AFrameIsMadeAtThePixelSizeItCoversOnScreen)
{
    struct Case
    {
        float scale;
        juce::Rectangle<float> destination;
        juce::Rectangle<int> pixels;
    };

    // Edges are scaled and rounded separately. In the last case the left edge is 2.4 → 2 and the
    // right edge is 12.6 → 13, so the width is 11. The top is 2.6 → 3 and the bottom is 12.4 → 12,
    // so the height is 9.
    const Case cases[] = {
        { 1.0f, { 0.0f, 0.0f, 69.0f, 69.0f }, { 0, 0, 69, 69 } },
        { 2.0f, { 0.0f, 0.0f, 69.0f, 69.0f }, { 0, 0, 138, 138 } },
        { 1.5f, { 10.0f, 4.0f, 40.0f, 20.0f }, { 15, 6, 60, 30 } },
        { 1.0f, { 2.4f, 2.6f, 10.2f, 9.8f }, { 2, 3, 11, 9 } },
    };

    for (auto& c : cases)
        EXPECT_EQ (FilmStrip::pixelAreaOf (c.destination, c.scale), c.pixels) << c.scale;

    // Drawn at 1x and at 2x, the same frame is kept once per size: a later
    // paint at either scale finds its own and decodes nothing.
    PictureSeam seam;
    FilmStrip knob (33);

    for (auto scale : { 1.0f, 2.0f, 1.0f, 2.0f })
    {
        juce::Image canvas (juce::Image::ARGB, 200, 200, true);
        juce::Graphics g (canvas);
        g.addTransform (juce::AffineTransform::scale (scale));
        // At 2x the 69-pixel destination covers 138 pixels, so that size is made separately from
        // the 1x one.
        ASSERT_TRUE (knob.drawFrame (g, 7, { 10.0f, 10.0f, 69.0f, 69.0f }));
        EXPECT_EQ (canvas.getPixelAt ((int) (12 * scale), (int) (12 * scale)), PictureSeam::colourOf (33, 7));
        ASSERT_TRUE (PictureSeam::waitForPrepared());
    }

    // Four draws at two scales make exactly two decodes.
    EXPECT_EQ (seam.decodes (33), 2);
    auto* store = PictureStore::getInstance();
    EXPECT_TRUE (store->find (33, 7, { 69, 69 }).isValid());
    EXPECT_TRUE (store->find (33, 7, { 138, 138 }).isValid());
}

TEST (FilmStrip, AtANewSizeTheFrameShownBeforeIsDrawnScaledUntilTheNewOneIsMadeOffThePaint)
{
    PictureSeam seam;
    auto* store = PictureStore::getInstance();
    juce::Component parent, control;
    parent.setSize (300, 300);
    control.setBounds (0, 0, 300, 300);
    parent.addAndMakeVisible (control);
    RepaintRecorder recorder (parent);
    FilmStrip knob (33);
    knob.setOwner (&control);

    const auto draw = [&] (int frame, float side) {
        juce::Image canvas (juce::Image::ARGB, 300, 300, true);
        juce::Graphics g (canvas);
        EXPECT_TRUE (knob.drawFrame (g, frame, { 0.0f, 0.0f, side, side }));
        return canvas.getPixelAt ((int) side - 2, (int) side - 2);
    };

    // With nothing shown before, the paint itself makes the frame, on the message thread.
    EXPECT_EQ (draw (7, 69.0f), PictureSeam::colourOf (33, 7)) << "the first paint makes what it shows";
    EXPECT_EQ (PictureSeam::decodesOnMessageThread(), 1);

    // Resized while the knob moved on: the frame shown before stands in, stretched.
    recorder.clear();
    // Frame 8 was asked for, but frame 7's colour shows: the old frame is stretched to the new
    // size.
    EXPECT_EQ (draw (8, 138.0f), PictureSeam::colourOf (33, 7));
    EXPECT_TRUE (knob.isShowingStandIn());
    EXPECT_EQ (PictureSeam::decodesOnMessageThread(), 1) << "nothing is decoded in the paint";

    ASSERT_TRUE (PictureSeam::waitForPrepared());
    // The recorder sees the control repainted over the new size once the worker has made frame 8.
    EXPECT_TRUE (recorder.all().containsRectangle ({ 0, 0, 138, 138 })) << "repainted once the new frame is there";
    EXPECT_EQ (draw (8, 138.0f), PictureSeam::colourOf (33, 8));
    EXPECT_FALSE (knob.isShowingStandIn());
    EXPECT_EQ (seam.decodes (33), 2);
    EXPECT_EQ (PictureSeam::decodesOnMessageThread(), 1);

    // The size no longer shown anywhere goes (within a second), the one shown stays.
    EXPECT_TRUE (testpump::until ([&] { return ! store->find (33, 7, { 69, 69 }).isValid(); }));
    EXPECT_TRUE (store->find (33, 8, { 138, 138 }).isValid());

    // Another holder still showing a size keeps it.
    FilmStrip other (33);
    juce::Image canvas (juce::Image::ARGB, 300, 300, true);
    juce::Graphics g (canvas);
    ASSERT_TRUE (other.drawFrame (g, 8, { 0.0f, 0.0f, 138.0f, 138.0f }));
    draw (8, 100.0f);
    ASSERT_TRUE (PictureSeam::waitForPrepared());
    draw (8, 69.0f);
    ASSERT_TRUE (PictureSeam::waitForPrepared());
    EXPECT_TRUE (testpump::until ([&] { return ! store->find (33, 8, { 100, 100 }).isValid(); }));
    EXPECT_TRUE (store->find (33, 8, { 138, 138 }).isValid());
}

TEST (FilmStrip, DraggedThroughSizesItShowsWhatItShowedAndHasNothingMadeUntilTheSizeHoldsStill)
{
    PictureSeam seam;
    juce::Component parent, control;
    parent.setSize (300, 300);
    control.setBounds (0, 0, 300, 300);
    parent.addAndMakeVisible (control);
    RepaintRecorder recorder (parent);
    FilmStrip knob (33);
    knob.setOwner (&control);

    const auto draw = [&] (int frame, float side) {
        juce::Image canvas (juce::Image::ARGB, 300, 300, true);
        juce::Graphics g (canvas);
        EXPECT_TRUE (knob.drawFrame (g, frame, { 0.0f, 0.0f, side, side }));
        return canvas.getPixelAt ((int) side - 2, (int) side - 2);
    };

    EXPECT_EQ (draw (7, 69.0f), PictureSeam::colourOf (33, 7));

    int window = 0;
    // Two moves of the same window key mark a drag in progress until settled is called.
    SizeSettle::moved (&window);
    SizeSettle::moved (&window);

    // The knob moves on and a meter's tick asks ahead while the window is dragged.
    int told = 0;

    for (auto side : { 80.0f, 100.0f, 138.0f })
    {
        EXPECT_EQ (draw (8, side), PictureSeam::colourOf (33, 7)) << side;
        // During the drag, prepare gives no frame and queues no work. Its callback is kept for
        // later.
        EXPECT_FALSE (knob.prepare (9, [&] { ++told; }));
    }

    EXPECT_TRUE (knob.isShowingStandIn());
    EXPECT_EQ (PictureStoreSeam::preparingCount(), 0) << "nothing asked of the workers during the drag";

    recorder.clear();
    SizeSettle::settled (&window);
    EXPECT_TRUE (recorder.all().containsRectangle ({ 0, 0, 138, 138 })) << "repainted once the size holds still";
    EXPECT_EQ (draw (8, 138.0f), PictureSeam::colourOf (33, 7)) << "a paint still never waits";
    ASSERT_TRUE (PictureSeam::waitForPrepared());
    // The same callback was passed three times during the drag, yet it runs once.
    EXPECT_EQ (told, 1) << "the tick's frame, made at the size the drag ended at";
    EXPECT_EQ (draw (8, 138.0f), PictureSeam::colourOf (33, 8));
    EXPECT_FALSE (knob.isShowingStandIn());
    // Sizes 80 and 100 were never made.
    EXPECT_EQ (seam.decodes (33), 3) << "frame 7 at the first size, 8 and 9 at the last only";
}

TEST (FilmStrip, APictureNobodyHoldsKeepsNoFrame)
{
    PictureSeam seam;

    {
        FilmStrip knob (33), other (33);
        ASSERT_TRUE (knob.getFrame (0).isValid());
        ASSERT_TRUE (other.getFrame (1).isValid());

        // Another theme's picture: the old one goes only when its last holder lets go.
        knob.setImage (114);
        EXPECT_EQ (seam.cachedFrames (33), 2);
        ASSERT_TRUE (knob.getFrame (0).isValid());

        other.release();
        EXPECT_EQ (seam.cachedFrames (33), 0);
        EXPECT_FALSE (other.isLoaded());
        EXPECT_TRUE (knob.isLoaded());
    }

    EXPECT_EQ (seam.cachedFrames(), 0) << "the last holder destroyed takes its frames along";
    // With every holder gone, the store holds no bytes.
    EXPECT_EQ (PictureStore::getInstance()->bytesInUse(), 0u);
}

TEST (FilmStrip, HidingTheControlItIsShownOnLetsItsFramesGo)
{
    PictureSeam seam;
    juce::Component control;
    control.setVisible (true);
    FilmStrip strip (35);
    strip.setOwner (&control);

    ASSERT_TRUE (strip.getFrame (3).isValid());
    // Hiding the owner releases the strip's frames without any call to release.
    control.setVisible (false);
    EXPECT_FALSE (strip.isLoaded());
    EXPECT_EQ (seam.cachedFrames(), 0);

    // Shown again, it fetches again when next drawn.
    control.setVisible (true);
    ASSERT_TRUE (strip.getFrame (3).isValid());
    // Frame 3 is decoded a second time, because hiding dropped it.
    EXPECT_EQ (seam.decodes (35), 2);

    // A control destroyed before its strip leaves it without an owner, not dangling.
    {
        juce::Component shortLived;
        strip.setOwner (&shortLived);
    }

    // Releasing after the owner was destroyed must still work and leave nothing cached.
    strip.release();
    EXPECT_EQ (seam.cachedFrames(), 0);
}

TEST (FilmStrip, OverTheBudgetTheLeastRecentlyUsedFramesGoFirst)
{
    PictureSeam seam;
    auto* store = PictureStore::getInstance();
    // 138 × 138 × 4 = 76176 bytes, one frame at the art's size.
    const size_t frameBytes = 138 * 138 * 4;
    PictureStoreSeam::setBudget (3 * frameBytes);

    FilmStrip knob (33);

    for (int frame : { 0, 1, 2 })
        ASSERT_TRUE (knob.getFrame (frame).isValid());

    ASSERT_TRUE (knob.getFrame (0).isValid()); // frame 1 is now the least recently used
    ASSERT_TRUE (knob.getFrame (3).isValid());

    EXPECT_EQ (seam.cachedFrames (33), 3);
    EXPECT_LE (store->bytesInUse(), 3 * frameBytes);
    EXPECT_FALSE (store->find (33, 1).isValid());

    for (int frame : { 0, 2, 3 })
        EXPECT_TRUE (store->find (33, frame).isValid()) << frame;

    // A frame bigger than the whole budget is still given, and alone.
    PictureStoreSeam::setBudget (frameBytes / 2);
    EXPECT_TRUE (knob.getFrame (4).isValid());
    EXPECT_EQ (seam.cachedFrames(), 1);
}

TEST (FilmStrip, AFrameOnScreenIsNeverDecodedAgainWhateverTheBudgetLetsGo)
{
    // Two lamps of one strip on screen, and a meter running through its frames
    // in a budget of three: the lamps' frames leave the store, not the screen.
    PictureSeam seam;
    auto* store = PictureStore::getInstance();
    // Room for three 69-pixel frames, at 19044 bytes each.
    PictureStoreSeam::setBudget (3 * 69 * 69 * 4);

    FilmStrip lamps (33), meter (33);
    juce::Image canvas (juce::Image::ARGB, 200, 200, true);
    juce::Graphics g (canvas);
    const juce::Rectangle<float> area (10.0f, 10.0f, 69.0f, 69.0f);

    for (int tick = 0; tick < 20; ++tick)
    {
        ASSERT_TRUE (lamps.drawFrame (g, 4, area));
        EXPECT_EQ (canvas.getPixelAt (12, 12), PictureSeam::colourOf (33, 4));
        ASSERT_TRUE (lamps.drawFrame (g, 9, area));
        EXPECT_EQ (canvas.getPixelAt (12, 12), PictureSeam::colourOf (33, 9));
        ASSERT_TRUE (meter.drawFrame (g, 20 + tick, area));
        // Frame 4 is on screen in this holder, so prepare reports it ready even after the store
        // has dropped it.
        EXPECT_TRUE (lamps.prepare (4, {})) << "a frame on screen needs no making";
    }

    EXPECT_FALSE (store->find (33, 4, { 69, 69 }).isValid()) << "the budget did let it go";
    // The lamps decoded frames 4 and 9 once each, and the meter decoded one new frame on each of
    // the 20 ticks.
    EXPECT_EQ (seam.decodes (33), 2 + 20);

    // Let go of, nothing of the old frames stays.
    lamps.release();
    ASSERT_TRUE (lamps.drawFrame (g, 4, area));
    // Once released, the lamps keep nothing, so drawing frame 4 decodes it again.
    EXPECT_EQ (seam.decodes (33), 2 + 20 + 1);
}

TEST (FilmStrip, OneBudgetCoversTheFramesOfEverySizeAndScale)
{
    // A budget of four frames at the art's size (138 px): twelve at half the
    // size and one at the art's fill it; one more at the art's size pushes out
    // the four oldest half-size frames, whatever size they are.
    PictureSeam seam;
    auto* store = PictureStore::getInstance();
    PictureStoreSeam::setBudget (4 * 138 * 138 * 4);

    FilmStrip half (33), art (33);
    const juce::Rectangle<int> artSize (138, 138), halfSize (69, 69);

    // Twelve half frames at 19044 bytes come to 228528. One art frame adds 76176, filling the
    // 304704-byte budget exactly.
    for (int frame = 0; frame < 12; ++frame)
        ASSERT_TRUE (half.getFrame (frame, halfSize).isValid());

    ASSERT_TRUE (art.getFrame (0, artSize).isValid());
    EXPECT_EQ (seam.cachedFrames (33), 13);

    ASSERT_TRUE (art.getFrame (1, artSize).isValid());
    EXPECT_LE (store->bytesInUse(), PictureStoreSeam::getBudget());

    for (int frame = 0; frame < 12; ++frame)
        EXPECT_EQ (store->find (33, frame, halfSize).isValid(), frame >= 4) << frame;

    EXPECT_TRUE (store->find (33, 0, artSize).isValid());
    EXPECT_TRUE (store->find (33, 1, artSize).isValid());
}

// With the real art, two strip numbers whose pictures are alike share one decode and one pixel
// buffer.
TEST (FilmStrip, EmbeddedPicturesThatLookAlikeAreDecodedOnce)
{
    PictureSeam seam (false);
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

    // Some pictures change number with the theme and some do not. Step switch is 74 in both
    // themes.
    const Row rows[] = { { P::attack, 0, 28 }, { P::attack, 1, 99 }, { P::attackLit, 1, 97 }, { P::stepSwitch, 0, 74 }, { P::stepSwitch, 1, 74 }, { P::meterModeSwitch, 7, 20 }, { P::animation, 0, 58 }, { P::animation, 1, 0 } };

    for (auto& row : rows)
        EXPECT_EQ (FilmStrip::numberFor (row.picture, row.theme), row.number) << (int) row.picture << " " << row.theme;
}

TEST (FilmStrip, AFramePreparedAheadIsMadeOnceOffTheMessageThreadAndItsPaintOnlyCopiesIt)
{
    PictureSeam seam;
    std::atomic<int> made { 0 }, madeOnMessageThread { 0 };
    PictureStoreSeam::setFrameMaker ([&] (int number, int frame, juce::Rectangle<int> size) {
        ++made;
        madeOnMessageThread += juce::MessageManager::getInstance()->isThisTheMessageThread() ? 1 : 0;
        juce::Image solid (juce::Image::ARGB, size.getWidth(), size.getHeight(), false);
        solid.clear (solid.getBounds(), PictureSeam::colourOf (number, frame));
        return solid;
    });

    FilmStrip strip (33);
    int told = 0;
    const auto tell = [&] { ++told; };
    // Nothing has been drawn yet, so there is nothing to make ahead. prepare reports ready and
    // makes nothing.
    EXPECT_TRUE (strip.prepare (5, tell)) << "nothing drawn yet: the first paint makes what it shows";
    EXPECT_EQ (made.load(), 0);

    juce::Image canvas (juce::Image::ARGB, 69, 69, true);
    const auto draw = [&] (int frame) {
        juce::Graphics g (canvas);
        strip.drawFrame (g, frame, canvas.getBounds().toFloat());
        int number = 0, index = -1;
        return PictureSeam::identify (centreOf (canvas), number, index) && number == 33 ? index : -1;
    };

    EXPECT_EQ (draw (0), 0);
    // The first draw makes its frame on the message thread.
    EXPECT_EQ (madeOnMessageThread.load(), 1);

    // Asked on every tick while it is made, the frame calls back once, the
    // last asker: calls kept per ask multiply when each asks again.
    int toldLast = 0;
    EXPECT_TRUE (strip.prepare (0, tell)) << "already there";
    EXPECT_FALSE (strip.prepare (5, tell));
    EXPECT_FALSE (strip.prepare (5, tell)) << "asked again while being made";
    EXPECT_FALSE (strip.prepare (5, [&] { ++toldLast; }));
    // No callback runs inside prepare. Callbacks wait for the message loop.
    EXPECT_EQ (told + toldLast, 0) << "told from the message loop, never from inside the call";
    ASSERT_TRUE (PictureSeam::waitForPrepared());
    EXPECT_EQ (told, 0);
    // Only the last of the three asks is called back, once.
    EXPECT_EQ (toldLast, 1);
    EXPECT_EQ (made.load(), 2);
    // The frame made ahead was made off the message thread.
    EXPECT_EQ (madeOnMessageThread.load(), 1);

    EXPECT_TRUE (strip.prepare (5, tell));
    EXPECT_EQ (draw (5), 5);
    EXPECT_EQ (made.load(), 2) << "the paint copied what was made ahead";

    // Made for a picture nobody holds by the time it is done: not kept, nobody told.
    EXPECT_FALSE (strip.prepare (6, tell));
    strip.release();
    ASSERT_TRUE (PictureSeam::waitForPrepared());
    // Released before frame 6 was done: the callback never ran, and nothing was kept.
    EXPECT_EQ (told + toldLast, 1);
    EXPECT_EQ (seam.cachedFrames(), 0);
}
