#include <gtest/gtest.h>

#include "look/PictureStore.h"
#include "look/PictureStoreSeam.h"
#include "look/Resampler.h"
#include "support/PictureSeam.h"
#include "support/WholeStrips.h"
#include "support/Pixels.h"

#include <cstring>

namespace
{
    using testpixels::sameBytes;

    struct Played
    {
        std::vector<juce::RectangleList<int>> changes; // by frame, from the frame before
        std::vector<juce::Image> frames;
    };

    // One whole cycle of the stars at a size from the frames the store makes,
    // and the step back to the first frame.
    Played play (juce::Rectangle<int> size)
    {
        Played played;
        const auto frames = PictureStore::getInstance()->animation (58, 60, size, 0);

        if (frames == nullptr || ! PictureSeam::waitUntilComplete (*frames))
            return played;

        juce::Image canvas;
        int shown = -1;

        for (int step = 0; step <= 60; ++step)
        {
            juce::RectangleList<int> changed;
            frames->bringTo (canvas, shown, step % 60, changed);
            played.changes.push_back (changed);
            played.frames.push_back (canvas.createCopy());
        }

        return played;
    }

    bool samePlaces (juce::RectangleList<int> a, const juce::RectangleList<int>& b)
    {
        auto rest = b;
        rest.subtract (a);
        a.subtract (b);
        return a.isEmpty() && rest.isEmpty();
    }
}

// Following the art's steps must give what scaling every frame whole and
// comparing it with the one before gives: the same pixels and the same tiles,
// so that playing at rest copies and repaints no more than it would.
TEST (AnimationSteps, followingTheArtsStepsGivesTheFramesAndTilesOfWholeScaledFrames)
{
    const auto strip = wholestrips::assemble (58);
    ASSERT_TRUE (strip.isValid());
    const juce::Rectangle<int> art (strip.getWidth(), strip.getHeight() / 60);

    for (auto size : { juce::Rectangle<int> (957, 265), { 1196, 331 }, { 1914, 530 }, { 2586, 716 } })
    {
        SCOPED_TRACE (size.toString());
        PictureSeam realArt (false);
        const auto stepped = play (size);

        PictureStoreSeam::setFrameMaker ([&] (int, int frame, juce::Rectangle<int> pixelSize) {
            const auto whole = strip.getClippedImage (art.withY (frame * art.getHeight())).createCopy();
            return Resampler (art, pixelSize).resample (whole.convertedToFormat (juce::Image::ARGB));
        });
        const auto compared = play (size);

        ASSERT_EQ (stepped.frames.size(), 61u);
        ASSERT_EQ (compared.frames.size(), 61u);

        for (size_t step = 0; step < stepped.frames.size(); ++step)
        {
            EXPECT_TRUE (sameBytes (stepped.frames[step], compared.frames[step])) << "step " << step;
            EXPECT_TRUE (samePlaces (stepped.changes[step], compared.changes[step])) << "step " << step;
        }
    }
}
