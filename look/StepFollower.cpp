/*
 * Decodes the first frame whole and scales it into a canvas, keeping the art at source size. For
 * each later frame it decodes a step's tiles and copies them into the art. It then rescales only
 * the 8-pixel blocks the tiles reach and reports the blocks whose pixels differ. Returning to the
 * first frame uses tiles cut from it at the start.
 */
#include "look/StepFollower.h"

#include "look/Resampler.h"
#include "resources/BlockChanges.h"
#include "resources/ImageRegistry.h"
#include "resources/PixelCopy.h"

StepFollower::StepFollower (int numberToFollow, juce::Rectangle<int> pixelSize, FrameMaker countWith)
    : number (numberToFollow),
      size (pixelSize.withZeroOrigin()),
      counter (std::move (countWith))
{
}

juce::Image StepFollower::start (int frame)
{
    art = FrameMaker::argb (ImageRegistry::decodeFrame (number, frame));
    // Only the areas of this step are used here; their pixels come from the decoded first frame.
    const auto back = ImageRegistry::decodeStep (number, frame, false);

    if (! art.isValid() || ! back.valid)
        return {};

    counter.countDecode (number);
    firstFrame = frame;

    for (auto area : back.areas)
    {
        juce::Image pixels (juce::Image::ARGB, area.getWidth(), area.getHeight(), false);
        pixelcopy::copyArea (art, area, pixels, {});
        backToFirst.emplace_back (area, pixels);
    }

    resampler = std::make_shared<Resampler> (art.getBounds(), size);
    canvas = resampler->resample (art);
    return canvas;
}

bool StepFollower::stepTo (int frame, Tiles& tiles)
{
    if (frame == firstFrame)
    {
        // The tiles saved at the start are handed over by move rather than decoded again.
        tiles = std::move (backToFirst);
        return true;
    }

    const auto step = ImageRegistry::decodeStep (number, frame);

    if (! step.valid)
        return false;

    counter.countDecode (number);
    const auto pixels = FrameMaker::argb (step.pixels);
    int top = 0;

    for (auto area : step.areas)
    {
        // A step's pixels hold its areas stacked one above another at x 0; top tracks where the
        // next begins.
        tiles.emplace_back (area, pixels.getClippedImage ({ 0, top, area.getWidth(), area.getHeight() }));
        top += area.getHeight();
    }

    return true;
}

juce::Image StepFollower::operator() (int frame, juce::RectangleList<int>& changed)
{
    if (firstFrame < 0)
        return start (frame);

    Tiles tiles;

    if (! stepTo (frame, tiles))
        return {};

    // The reach widened to whole blocks of the frame's 8-pixel grid, then only
    // the blocks that really change kept: the tiles copied and repainted at
    // rest are those a compare of whole frames finds.
    for (auto& [area, pixels] : tiles)
    {
        // The art is brought to this frame at source size first, so the resampler reads the new
        // pixels.
        pixelcopy::copyArea (pixels, pixels.getBounds(), art, area.getPosition());
        const auto reach = resampler->reach (area);
        // For example, a reach from x 13 to 30 widens to 8 to 32 before clipping to the canvas.
        const auto left = reach.getX() / 8 * 8, top = reach.getY() / 8 * 8;
        changed.add (juce::Rectangle<int>::leftTopRightBottom (left, top, (reach.getRight() + 7) / 8 * 8, (reach.getBottom() + 7) / 8 * 8)
                         .getIntersection (size));
    }

    changed.consolidate();
    juce::RectangleList<int> blocks;

    for (auto area : changed)
    {
        // The old pixels are copied before rescaling so they can be compared; changed is then
        // replaced by only the differing blocks, moved back to canvas coordinates.
        const auto before = canvas.getClippedImage (area).createCopy();
        resampler->resample (art, canvas, area);

        for (auto block : BlockChanges::compare (before, canvas.getClippedImage (area)))
            blocks.add (block + area.getPosition());
    }

    changed.swapWith (blocks);
    return canvas;
}
