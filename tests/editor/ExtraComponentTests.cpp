/*
 * These tests cover ExtraComponent, the animation that paints picture 58 one frame at a time.
 * Timer 0 moves it through a 60-frame cycle, or mode 0 makes it follow a source function. The
 * frames for its pixel size come from a frame store filled on a worker thread, reached through
 * getFrames. When the size changes, the last frame shown is drawn stretched until the new size's
 * frames are made. During a SizeSettle drag, no frames are made until the size holds still.
 * PictureSeam fills each frame with a colour that identifies picture and frame, so a painted pixel
 * shows which frame was drawn.
 */
#include <gtest/gtest.h>

#include "editor/ExtraComponent.h"
#include "look/PictureStoreSeam.h"
#include "look/Resampler.h"
#include "look/SizeSettle.h"
#include "resources/ImageRegistry.h"
#include "support/MessagePump.h"
#include "support/PictureSeam.h"
#include "support/Pixels.h"
#include "support/RepaintRecorder.h"

#include <algorithm>
#include <atomic>
#include <set>

namespace
{
    // The parent is painted together with its children into a cleared ARGB image, so the animation
    // appears in the result only if it is visible.
    juce::Image paintParent (juce::Component& parent)
    {
        juce::Image image (juce::Image::ARGB, parent.getWidth(), parent.getHeight(), true);
        juce::Graphics g (image);
        parent.paintEntireComponent (g, false);
        return image;
    }

    /** Synthetic frames as PictureSeam makes them, but those of one size are
        held back on the worker until release(): a paint that waited for them
        would wait in vain, and no paint finds them made however quickly the
        worker runs. Going away releases them, so that a failed assertion
        leaves no worker waiting. */
    struct HeldBackSize
    {
        // This replaces the store's frame maker. Frames of the held size spin until release. Every
        // frame is a solid colour from colourOf(number, frame), which PictureSeam::identify can
        // read back from any pixel.
        explicit HeldBackSize (juce::Rectangle<int> held)
        {
            // The lambda captures its own copy of the shared flag, so a worker still inside it can
            // read the flag after this object is gone.
            PictureStoreSeam::setFrameMaker ([let = letThrough, held] (int number, int frame, juce::Rectangle<int> size) {
                if (size == held)
                    while (! *let)
                        juce::Thread::sleep (1);

                juce::Image solid (juce::Image::ARGB, size.getWidth(), size.getHeight(), false);
                solid.clear (solid.getBounds(), PictureSeam::colourOf (number, frame));
                return solid;
            });
        }

        ~HeldBackSize() { release(); }

        void release() { *letThrough = true; }

        std::shared_ptr<std::atomic<bool>> letThrough = std::make_shared<std::atomic<bool>> (false);
    };

    // Stars on a panel of 400 x 100, moved on only by the test's ticks.
    struct TickedStars
    {
        // Timer 0 is stopped so that only the test's own ticks advance the frames.
        explicit TickedStars (juce::Rectangle<int> bounds)
        {
            panel.setSize (400, 100);
            animation.stopTimer (0);
            panel.addAndMakeVisible (animation);
            animation.setBounds (bounds);
        }

        juce::Component panel;
        ExtraComponent animation { nullptr };
    };
}

// The frame is the rounded product of 59 and progress. After 200 ticks, progress is 0.9999992, and
// 59 × 0.9999992 ≈ 58.99995 rounds to 59. The 201st tick wraps progress to 0 and the frame to 0.
TEST (ExtraComponent, LoopsThroughEveryFrameInTwoHundredAndOneTicks)
{
    ExtraComponent animation ([] { return 0.0f; });
    EXPECT_TRUE (animation.isTimerRunning (0));
    EXPECT_EQ (animation.getTimerInterval (0), 60);
    EXPECT_EQ (animation.currentFrame(), 0);

    std::set<int> framesSeen;
    int previousFrame = 0;

    for (int tick = 1; tick <= 200; ++tick)
    {
        animation.timerCallback (0);
        // Within one cycle the frame never goes backwards.
        EXPECT_GE (animation.currentFrame(), previousFrame) << tick;
        previousFrame = animation.currentFrame();
        framesSeen.insert (previousFrame);
    }

    EXPECT_FLOAT_EQ (animation.progress, 0.9999992f);
    EXPECT_EQ (animation.currentFrame(), 59);
    EXPECT_EQ (framesSeen.size(), 60u);

    animation.timerCallback (0);
    EXPECT_EQ (animation.progress, 0.0f);
    EXPECT_EQ (animation.currentFrame(), 0);
}

// In mode 0 the frame follows the source. A NaN source falls back to frame 0, and an unset source
// leaves progress at 0.
TEST (ExtraComponent, OutsideTheLoopItFollowsItsSourceAndAnUnsetSourceDoesNothing)
{
    float value = 0.5f;
    ExtraComponent follower ([&] { return value; });
    follower.mode = 0;
    follower.timerCallback (0);
    EXPECT_EQ (follower.progress, 0.5f);
    EXPECT_EQ (follower.currentFrame(), 30); // 59 * 0.5 rounds away from zero

    value = std::numeric_limits<float>::quiet_NaN();
    follower.timerCallback (0);
    EXPECT_EQ (follower.currentFrame(), 0);

    ExtraComponent unset (nullptr);
    unset.mode = 0;
    unset.timerCallback (0);
    EXPECT_EQ (unset.progress, 0.0f);
}

TEST (ExtraComponent, ClicksReachThePanelBeneath)
{
    juce::Component panel, knob;
    ExtraComponent animation (nullptr);
    panel.setBounds (0, 0, 200, 100);
    panel.setVisible (true);
    knob.setBounds (50, 20, 40, 40);
    animation.setBounds (0, 0, 200, 100);
    panel.addAndMakeVisible (knob);
    panel.addAndMakeVisible (animation);

    // The animation covers the whole panel and was added after the knob. The knob is still found
    // under its area, and the panel under an empty spot, so the animation takes no hits.
    EXPECT_EQ (panel.getComponentAt (60, 30), &knob);
    EXPECT_EQ (panel.getComponentAt (150, 80), &panel);
}

TEST (ExtraComponent, StripIsFetchedOnlyWhileShownAndAnInvalidOneDrawsNothing)
{
    PictureSeam seam;
    juce::Component panel;
    ExtraComponent animation (nullptr);
    panel.setBounds (0, 0, 191, 53);
    animation.setBounds (panel.getLocalBounds());
    panel.addChildComponent (animation);

    // While the animation is hidden, fifty ticks and a paint decode nothing of picture 58.
    for (int tick = 0; tick < 50; ++tick)
        animation.timerCallback (0);

    paintParent (panel);
    EXPECT_EQ (seam.decodes (58), 0);

    animation.setVisible (true);
    int number = 0, frame = -1;
    ASSERT_TRUE (PictureSeam::identify (paintParent (panel).getPixelAt (10, 10), number, frame));
    EXPECT_EQ (number, 58);
    EXPECT_EQ (frame, animation.currentFrame());

    // The rest of the frames are made off the message thread, each once (and
    // the one the first paint made itself, as it has nothing else to show,
    // unless the worker had made it first).
    ASSERT_NE (animation.getFrames(), nullptr);
    ASSERT_TRUE (PictureSeam::waitUntilComplete (*animation.getFrames()));
    // The worker makes all 60 frames. At most one more decode happens on the message thread, for
    // the first paint.
    EXPECT_EQ (seam.decodes (58), PictureSeam::decodesOnMessageThread() + 60);
    EXPECT_LE (PictureSeam::decodesOnMessageThread(), 1);

    animation.setVisible (false);
    EXPECT_FALSE (animation.isLoaded());

    animation.setVisible (true);
    // After setImage(0) the paint leaves the pixel transparent, and a tick does not stop the
    // timer.
    animation.frames.setImage (0);
    EXPECT_EQ (paintParent (panel).getPixelAt (10, 10).getAlpha(), 0);
    animation.timerCallback (0);
    EXPECT_TRUE (animation.isTimerRunning (0));
}

TEST (ExtraComponent, KeepsItsFramePerTickAndRepaintsOnlyWhereTheNextFrameDiffers)
{
    PictureSeam seam (false);
    repainttest::ScreenAnswer screen;
    juce::Component panel;
    panel.setSize (957, 265);
    ExtraComponent animation (nullptr);
    panel.addAndMakeVisible (animation);
    animation.setBounds (panel.getLocalBounds());
    RepaintRecorder recorder (panel);

    // The tick on which each frame after 0 first shows; tick 201 shows frame 0
    // again and starts the next cycle.
    const int firstTick[] { 2, 6, 9, 12, 16, 19, 23, 26, 29, 33, 36, 39, 43, 46, 50, 53, 56, 60, 63, 67,
                            70, 73, 77, 80, 84, 87, 90, 94, 97, 101, 104, 107, 111, 114, 117, 121, 124, 128, 131, 134,
                            138, 141, 145, 148, 151, 155, 158, 162, 165, 168, 172, 175, 178, 182, 185, 189, 192, 195, 199 };

    // upper_bound counts the first-show ticks not after the tick's place in the cycle, which gives
    // the frame. Tick 5 gives 1, tick 6 gives 2, and tick 201 or 402 gives 0.
    auto frameOnTick = [&firstTick] (int tick) {
        const auto inCycle = tick % 201;
        return (int) (std::upper_bound (std::begin (firstTick), std::end (firstTick), inCycle) - std::begin (firstTick));
    };

    auto shown = repainttest::paint (panel);
    ASSERT_NE (animation.getFrames(), nullptr);
    ASSERT_TRUE (PictureSeam::waitUntilComplete (*animation.getFrames()));
    const auto wholeArea = panel.getWidth() * panel.getHeight();
    int changes = 0;
    juce::int64 repaintedArea = 0;

    for (int tick = 1; tick <= 402; ++tick)
    {
        const auto previous = animation.currentFrame();
        const auto repainted = recorder.during ([&] { animation.timerCallback (0); });
        ASSERT_EQ (animation.currentFrame(), frameOnTick (tick)) << tick;

        // When the frame is unchanged, nothing may repaint. Tick 1 is exempt from that check but
        // is still held to the next one.
        if (animation.currentFrame() == previous && tick > 1)
        {
            EXPECT_TRUE (repainted.isEmpty()) << tick;
            continue;
        }

        auto next = repainttest::paint (panel);
        // Every pixel that differs between the two paints must lie inside the areas that were
        // asked to repaint.
        EXPECT_EQ (repainttest::changesOutside (shown, next, repainted), 0) << tick;
        shown = next;

        if (tick > 1)
        {
            ++changes;

            for (auto r : repainted)
                repaintedArea += r.getWidth() * r.getHeight();
        }
    }

    // Each cycle brings 59 new frames plus the wrap back to 0 (ticks 201 and 402), so 60 + 60 =
    // 120.
    EXPECT_EQ (changes, 120);
    EXPECT_LT (repaintedArea / changes, wholeArea / 4) << "a frame change repaints a few spots, not the field";
}

namespace
{
    // A frame of the stars drawn from the art at a pixel size, as the store draws it.
    juce::Image artFrameAt (int frame, juce::Rectangle<int> size)
    {
        // The art is resampled from its own bounds onto the target pixel size, so it can be
        // compared pixel for pixel with what the animation paints.
        const auto art = ImageRegistry::decodeFrame (58, frame).convertedToFormat (juce::Image::ARGB);
        return Resampler (art.getBounds(), size.withZeroOrigin()).resample (art);
    }

    // The animation alone, painted at a display scale into an image of its pixel size.
    juce::Image paintAtScale (ExtraComponent& animation, float scale)
    {
        // The image has the animation's pixel size at this scale. The scale transform maps
        // component coordinates onto those pixels.
        const auto size = FilmStrip::pixelAreaOf (animation.getLocalBounds().toFloat(), scale);
        juce::Image image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        animation.paintEntireComponent (g, false);
        return image;
    }

    bool sameImage (const juce::Image& a, const juce::Image& b)
    {
        return a.getBounds() == b.getBounds() && testpixels::samePixels (a, b);
    }

    // This waits until the store holds exactly the expected number of live animations.
    bool waitForAnimations (int expected)
    {
        return testpump::until ([expected] { return PictureStoreSeam::animationCount() == expected; });
    }
}

TEST (ExtraComponent, UnderABudgetSmallerThanOneCycleEveryFrameIsTheArtsAndTheSecondCycleDecodesNothing)
{
    PictureSeam seam (false);
    PictureStoreSeam::setBudget (1024 * 1024);
    repainttest::ScreenAnswer screen;
    juce::Component panel;
    panel.setSize (479, 133);
    ExtraComponent animation (nullptr);
    panel.addAndMakeVisible (animation);
    animation.setBounds (panel.getLocalBounds());

    const auto size = animation.getLocalBounds();
    // At 479 × 133, one frame is 254,828 bytes, and 60 frames are 15,289,680 bytes. That is well
    // over the 1 MiB budget, so the store cannot keep a whole cycle.
    ASSERT_GT ((size_t) size.getWidth() * (size_t) size.getHeight() * 4u * 60u, PictureStoreSeam::getBudget());

    std::vector<juce::Image> art;

    for (int f = 0; f < 60; ++f)
        art.push_back (artFrameAt (f, size));

    int decodesAfterFirstCycle = 0;

    // Tick 0 paints without ticking and waits for every frame. Every seventh tick and the ticks
    // around each wrap are then checked against the art.
    for (int tick = 0; tick <= 402; ++tick)
    {
        if (tick > 0)
            animation.timerCallback (0);

        if (tick == 0)
        {
            EXPECT_TRUE (sameImage (paintAtScale (animation, 1.0f), art[0])) << "first paint";
            ASSERT_TRUE (PictureSeam::waitUntilComplete (*animation.getFrames()));
        }

        if (tick == 201)
            decodesAfterFirstCycle = seam.decodes (58);

        const auto frame = animation.currentFrame();

        if (tick % 7 == 0 || tick == 200 || tick == 201 || tick == 402)
        {
            EXPECT_TRUE (sameImage (paintAtScale (animation, 1.0f), art[(size_t) frame])) << "tick " << tick << " frame " << frame;
        }
    }

    // 61 decodes: each frame once on the worker, plus the first paint's own. A second cycle must
    // reuse them without decoding again.
    EXPECT_EQ (decodesAfterFirstCycle, 1 + 60) << "each frame once, and the first paint's own";
    EXPECT_EQ (seam.decodes (58), decodesAfterFirstCycle) << "nothing in the second cycle";
    // The store must hold less than 20 frames' worth, 5,096,560 bytes at this size.
    EXPECT_LT (animation.getFrames()->getBytes(), (size_t) size.getWidth() * (size_t) size.getHeight() * 4u * 20u);
}

TEST (ExtraComponent, AtEveryScaleAndSizeItShowsTheArtAtThatSizeAndLetsGoOfTheOldSize)
{
    PictureSeam seam (false);
    repainttest::ScreenAnswer screen;

    struct Case
    {
        float scale;
        int width, height;
    };

    const Case cases[] { { 1.0f, 957, 265 }, { 1.25f, 957, 265 }, { 2.0f, 957, 265 }, { 1.0f, 1293, 358 }, { 1.25f, 1293, 358 }, { 2.0f, 1293, 358 } };

    juce::Component panel;
    panel.setSize (1300, 400);
    ExtraComponent animation (nullptr);
    animation.stopTimer (0); // only the test's ticks
    panel.addAndMakeVisible (animation);

    // Twenty ticks move the animation off frame 0, to frame 6 by the cycle traced above, so a
    // wrong frame would show.
    for (int tick = 0; tick < 20; ++tick)
        animation.timerCallback (0);

    for (auto c : cases)
    {
        animation.setBounds (0, 0, c.width, c.height);
        paintAtScale (animation, c.scale);
        const auto size = FilmStrip::pixelAreaOf (animation.getLocalBounds().toFloat(), c.scale);

        ASSERT_NE (animation.getFrames(), nullptr);
        // The store's frames must have the pixel size of the new bounds at this scale. Each case
        // must also leave a single animation in the store, and hiding the animation leaves none.
        EXPECT_EQ (animation.getFrames()->getPixelSize(), size.withZeroOrigin());
        ASSERT_TRUE (testpump::until ([&] { return animation.getFrames()->isMade (animation.currentFrame()); }));

        const auto shown = paintAtScale (animation, c.scale);
        EXPECT_FALSE (animation.isShowingStandIn());
        EXPECT_TRUE (sameImage (shown, artFrameAt (animation.currentFrame(), size)))
            << c.scale << "x " << c.width << "x" << c.height;
        EXPECT_TRUE (waitForAnimations (1)) << "the frames of the size before are let go";
    }

    animation.setVisible (false);
    EXPECT_TRUE (waitForAnimations (0));
}

TEST (ExtraComponent, ResizedItDrawsTheFrameShownBeforeScaledUntilTheNewSizesFrameIsMadeAndNeverWaits)
{
    PictureSeam seam;
    const juce::Rectangle<int> before (200, 50), after (400, 100);
    // Only the 400 × 100 frames are held back. The 200 × 50 frames the rig starts at are made
    // freely.
    HeldBackSize held (after);

    repainttest::ScreenAnswer screen;
    TickedStars rig (before);
    auto& panel = rig.panel;
    auto& animation = rig.animation;
    RepaintRecorder recorder (panel);

    // This reads a pixel 3 in from the bottom-right corner. It gives the frame of picture 58
    // there, or -1 for anything else.
    const auto frameShown = [&] {
        int number = 0, frame = -1;
        const auto pixel = paintAtScale (animation, 1.0f).getPixelAt (animation.getWidth() - 3, animation.getHeight() - 3);
        return PictureSeam::identify (pixel, number, frame) && number == 58 ? frame : -1;
    };

    EXPECT_EQ (frameShown(), 0) << "the first paint makes its own frame";
    ASSERT_TRUE (testpump::until ([&] { return animation.getFrames()->isComplete(); }));
    EXPECT_EQ (frameShown(), 0);

    for (int tick = 0; tick < 10; ++tick)
        animation.timerCallback (0);

    const auto frame = animation.currentFrame();
    ASSERT_GT (frame, 0);
    EXPECT_EQ (frameShown(), frame);

    // Resized: the frame shown stands in, stretched over the new size.
    animation.setBounds (after);
    // With the new size's frames held, the last frame is drawn stretched over 400 × 100.
    EXPECT_EQ (frameShown(), frame);
    EXPECT_TRUE (animation.isShowingStandIn());
    recorder.clear();
    // A tick repaints nothing while no frame of the new size exists.
    animation.timerCallback (0);
    EXPECT_TRUE (recorder.isEmpty()) << "nothing to show until the new size's frame is made";

    held.release();
    ASSERT_TRUE (testpump::until ([&] { return animation.getFrames()->isComplete(); }));
    // Once the new frames are complete, one tick repaints the whole animation.
    EXPECT_TRUE (recorder.during ([&] { animation.timerCallback (0); }).containsRectangle (animation.getLocalBounds()));
    EXPECT_EQ (frameShown(), animation.currentFrame());
    EXPECT_FALSE (animation.isShowingStandIn());
    EXPECT_TRUE (waitForAnimations (1));
}

TEST (ExtraComponent, DraggedThroughSizesItShowsTheFrameShownBeforeAndMakesNothingUntilTheSizeHoldsStill)
{
    // The ticks of the drag moved the animation on a frame: the paint right
    // after the drag must meet the stand-in, not a frame the worker was quick
    // enough to make.
    PictureSeam seam;
    const juce::Rectangle<int> finalSize (400, 100);
    HeldBackSize held (finalSize);

    repainttest::ScreenAnswer screen;
    TickedStars rig (juce::Rectangle<int> (0, 0, 200, 50));
    auto& panel = rig.panel;
    auto& animation = rig.animation;
    RepaintRecorder recorder (panel);

    const auto frameShown = [&] {
        int number = 0, frame = -1;
        const auto pixel = paintAtScale (animation, 1.0f).getPixelAt (animation.getWidth() - 3, animation.getHeight() - 3);
        return PictureSeam::identify (pixel, number, frame) && number == 58 ? frame : -1;
    };

    for (int tick = 0; tick < 10; ++tick)
        animation.timerCallback (0);

    const auto frame = animation.currentFrame();
    EXPECT_EQ (frameShown(), frame);
    ASSERT_TRUE (testpump::until ([&] { return animation.getFrames()->isComplete(); }));
    EXPECT_EQ (frameShown(), frame);

    int window = 0;
    // SizeSettle is told of moves under the address of a local int, and is later told settled
    // under the same key. In between, the animation makes no frames.
    SizeSettle::moved (&window);
    SizeSettle::moved (&window);

    for (auto width : { 240, 320, 400 })
    {
        // Each width of the drag keeps a 4:1 shape. The tick still shows the frame from before,
        // and no frame set exists.
        animation.setBounds (0, 0, width, width / 4);
        animation.timerCallback (0);
        EXPECT_EQ (frameShown(), frame) << width;
        EXPECT_EQ (animation.getFrames(), nullptr) << "nothing made for a size the drag passes through";
    }

    EXPECT_TRUE (waitForAnimations (0)) << "the frames of the size before are let go";

    recorder.clear();
    // When the size settles, the animation asks for a repaint over its bounds and starts 400 × 100
    // frames. These stay held until release, so the old frame is still shown.
    SizeSettle::settled (&window);
    EXPECT_TRUE (recorder.all().containsRectangle (animation.getBounds())) << "repainted once the size holds still";
    EXPECT_EQ (frameShown(), frame) << "the stand-in until the new size's frame is made";
    ASSERT_NE (animation.getFrames(), nullptr);
    EXPECT_EQ (animation.getFrames()->getPixelSize(), finalSize);
    held.release();
    ASSERT_TRUE (testpump::until ([&] { return animation.getFrames()->isComplete(); }));
    animation.timerCallback (0);
    EXPECT_EQ (frameShown(), animation.currentFrame());
    EXPECT_FALSE (animation.isShowingStandIn());
}

TEST (ExtraComponent, FramesStartedForAPaintOfThePanelAtAnotherScaleAreTheOnesItsTicksFollow)
{
    // The panel asks ahead for the frames of the scale it paints at, and
    // may be painted at a scale where the stars are not (a band of a
    // picture of it that misses them): a tick that went back to the scale
    // of the stars' own last paint would throw the frames asked for away,
    // and the paint that follows would throw away the tick's.
    PictureSeam seam;
    repainttest::ScreenAnswer screen;
    TickedStars rig (juce::Rectangle<int> (0, 0, 200, 50));
    auto& animation = rig.animation;

    paintAtScale (animation, 1.0f);
    ASSERT_TRUE (testpump::until ([&] { return animation.getFrames()->isComplete(); }));

    // Preparing for scale 2 asks for 400 × 100 frames, which is 200 × 50 doubled. The following
    // tick must keep that set rather than return to the 1× frames of the last paint.
    animation.prepareFor (2.0f);
    const auto* asked = animation.getFrames();
    ASSERT_EQ (asked->getPixelSize(), juce::Rectangle<int> (400, 100));

    animation.timerCallback (0);
    EXPECT_EQ (animation.getFrames(), asked) << "the tick keeps the frames asked for";

    ASSERT_TRUE (testpump::until ([&] { return animation.getFrames()->isComplete(); }));
    animation.timerCallback (0);
    int number = 0, frame = -1;
    // At scale 2 the image is 400 × 100, so (397, 97) is 3 in from its corner.
    ASSERT_TRUE (PictureSeam::identify (paintAtScale (animation, 2.0f).getPixelAt (397, 97), number, frame));
    EXPECT_EQ (frame, animation.currentFrame());
    EXPECT_EQ (animation.getFrames(), asked);
}
