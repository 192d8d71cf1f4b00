#include <gtest/gtest.h>

#include "editor/ExtraComponent.h"
#include "support/PictureSeam.h"
#include "support/RepaintRecorder.h"

#include <algorithm>
#include <set>

namespace
{
    juce::Image paintParent (juce::Component& parent)
    {
        juce::Image image (juce::Image::ARGB, parent.getWidth(), parent.getHeight(), true);
        juce::Graphics g (image);
        parent.paintEntireComponent (g, false);
        return image;
    }
}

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

    for (int tick = 0; tick < 50; ++tick)
        animation.timerCallback (0);

    paintParent (panel);
    EXPECT_EQ (seam.decodes (58), 0);

    animation.setVisible (true);
    int number = 0, frame = -1;
    ASSERT_TRUE (PictureSeam::identify (paintParent (panel).getPixelAt (10, 10), number, frame));
    EXPECT_EQ (number, 58);
    EXPECT_EQ (frame, animation.currentFrame());
    EXPECT_EQ (seam.decodes (58), 1);

    animation.setVisible (false);
    EXPECT_FALSE (animation.frames.isLoaded());

    animation.setVisible (true);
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

    auto frameOnTick = [&firstTick] (int tick)
    {
        const auto inCycle = tick % 201;
        return (int) (std::upper_bound (std::begin (firstTick), std::end (firstTick), inCycle) - std::begin (firstTick));
    };

    auto shown = repainttest::paint (panel);
    const auto wholeArea = panel.getWidth() * panel.getHeight();
    int changes = 0;
    juce::int64 repaintedArea = 0;

    for (int tick = 1; tick <= 402; ++tick)
    {
        const auto previous = animation.currentFrame();
        const auto repainted = recorder.during ([&] { animation.timerCallback (0); });
        ASSERT_EQ (animation.currentFrame(), frameOnTick (tick)) << tick;

        if (animation.currentFrame() == previous && tick > 1)
        {
            EXPECT_TRUE (repainted.isEmpty()) << tick;
            continue;
        }

        auto next = repainttest::paint (panel);
        EXPECT_EQ (repainttest::changesOutside (shown, next, repainted), 0) << tick;
        shown = next;

        if (tick > 1)
        {
            ++changes;

            for (auto r : repainted)
                repaintedArea += r.getWidth() * r.getHeight();
        }
    }

    EXPECT_EQ (changes, 120);
    EXPECT_LT (repaintedArea / changes, wholeArea / 4) << "a frame change repaints a few spots, not the field";
}
