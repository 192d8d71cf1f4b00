/*
 * Builds an animation's frames one at a time on a job thread and lets the message thread play
 * them. The first frame made is kept whole, with a spare copy. Each later frame, and finally the
 * step from the last frame back to the first, is kept as copied tiles of where it differs. The
 * made counter is written under the lock and announced on the condition variable; isMade, waitFor
 * and bringTo compare a frame's offset from the first against it.
 */
#include "look/AnimationFrames.h"

#include "look/FrameChanges.h"
#include "look/MappedImageType.h"
#include "resources/PixelCopy.h"

#include <chrono>
#include <utility>

// Counts below one become one and the first frame is clamped into range, so the modulo arithmetic
// below never divides by zero.
AnimationFrames::AnimationFrames (int frameCount, juce::Rectangle<int> pixelSize, int firstFrame)
    : count (juce::jmax (1, frameCount)),
      size (pixelSize.withZeroOrigin()),
      first (juce::jlimit (0, juce::jmax (1, frameCount) - 1, firstFrame)),
      steps ((size_t) juce::jmax (1, frameCount))
{
}

bool AnimationFrames::makeNext (const Maker& maker)
{
    const auto done = made.load();

    if (failed.load() || done > count)
        return false;

    // The step back to the first frame compares the last frame with it.
    const auto frame = (first + done) % count;
    // With four frames starting at 2, the order is 2, 3, 0, 1. The fifth call (done 4) takes the
    // kept whole as frame 2, and every call after that returns false.
    auto image = done == count ? whole : maker (frame);

    if (! isUsable (image))
        return false;

    // The first frame carries no changes: keep stores it whole instead.
    keep (frame, image, done == 0 ? juce::RectangleList<int>() : FrameChanges::compare (previous, image));
    previous = done == count ? juce::Image() : image;
    publish (done + 1);
    return done + 1 <= count;
}

bool AnimationFrames::makeNextStep (const StepMaker& maker)
{
    const auto done = made.load();

    if (failed.load() || done > count)
        return false;

    const auto frame = (first + done) % count;
    juce::RectangleList<int> changed;
    auto image = maker (frame, changed);

    if (! isUsable (image))
        return false;

    // Areas that overlap would copy the same pixels twice.
    juce::RectangleList<int> apart;

    // Clipped to the frame, so a maker that reports too much copies nothing outside it.
    for (auto area : changed)
        apart.add (area.getIntersection (size));

    apart.consolidate();
    keep (frame, image, apart);
    publish (done + 1);
    return done + 1 <= count;
}

bool AnimationFrames::isUsable (juce::Image& image)
{
    if (image.isValid() && image.getFormat() != juce::Image::ARGB)
        image = image.convertedToFormat (juce::Image::ARGB);

    if (image.isValid() && image.getBounds() == size)
        return true;

    fail();
    return false;
}

void AnimationFrames::keep (int frame, const juce::Image& image, const juce::RectangleList<int>& changed)
{
    if (made.load() == 0)
    {
        // whole stays as the base every replay restarts from, and the spare goes to the first
        // canvas that needs one. Both copies are counted in bytes.
        whole = MappedImageType::image (juce::Image::ARGB, size.getWidth(), size.getHeight(), false);
        pixelcopy::copyArea (image, size, whole, {});
        spareCanvas = MappedImageType::image (juce::Image::ARGB, size.getWidth(), size.getHeight(), false);
        pixelcopy::copyArea (image, size, spareCanvas, {});
        bytes += 2 * pixelcopy::bytesOf (whole);
        return;
    }

    auto& step = steps[(size_t) frame];

    for (auto area : changed)
    {
        auto pixels = MappedImageType::image (juce::Image::ARGB, area.getWidth(), area.getHeight(), false);
        pixelcopy::copyArea (image, area, pixels, {});
        bytes += pixelcopy::bytesOf (pixels);
        step.push_back ({ area, pixels });
    }
}

void AnimationFrames::fail()
{
    {
        // Set under the lock, so a waiter that has just tested its predicate cannot miss the
        // notify that follows.
        const std::lock_guard<std::mutex> guard (lock);
        failed = true;
    }
    madeChanged.notify_all();
}

void AnimationFrames::publish (int newMade)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        made = newMade;
    }
    madeChanged.notify_all();
}

bool AnimationFrames::isMade (int frame) const noexcept
{
    return frame >= 0 && frame < count && offsetOf (frame) < made.load();
}

bool AnimationFrames::isStepMade (int frame) const noexcept
{
    // The first frame's step is the wrap from the last frame, which exists only once made exceeds
    // count. The first frame itself is shown from whole as soon as it is made.
    return frame == first ? made.load() > count : isMade (frame);
}

bool AnimationFrames::waitFor (int frame, int timeoutMilliseconds) const
{
    std::unique_lock<std::mutex> guard (lock);
    madeChanged.wait_for (guard, std::chrono::milliseconds (timeoutMilliseconds),
                          [&] { return isMade (frame) || failed.load(); });
    return isMade (frame);
}

bool AnimationFrames::waitUntilComplete (int timeoutMilliseconds) const
{
    std::unique_lock<std::mutex> guard (lock);
    madeChanged.wait_for (guard, std::chrono::milliseconds (timeoutMilliseconds),
                          [&] { return isComplete() || failed.load(); });
    return isComplete();
}

void AnimationFrames::apply (const std::vector<Tile>& step, juce::Image& canvas) const
{
    for (auto& tile : step)
        pixelcopy::copyArea (tile.pixels, tile.pixels.getBounds(), canvas, tile.area.getPosition());
}

bool AnimationFrames::bringTo (juce::Image& canvas, int& shown, int frame, juce::RectangleList<int>& changed) const
{
    if (! isMade (frame))
        return false;

    if (canvas.isValid() && canvas.getBounds() == size && shown == frame)
        return true;

    // Forward from the frame shown when every step on the way is made;
    // otherwise from the whole frame.
    auto from = shown;

    // Example with four frames from 2, all made but the wrap: showing 1 and asked for 3, the walk
    // reaches 2, whose step is not made. The canvas then restarts from whole and applies only the
    // step to 3.
    if (canvas.isValid() && canvas.getBounds() == size && from >= 0 && from < count)
    {
        for (auto f = (from + 1) % count;; f = (f + 1) % count)
        {
            if (! isStepMade (f))
            {
                from = -1;
                break;
            }

            if (f == frame)
                break;
        }
    }
    else
    {
        from = -1;
    }

    if (from < 0)
    {
        const auto fresh = ! canvas.isValid() || canvas.getBounds() != size;

        // The spare already shows the first frame, so taking it skips the copy. Its bytes leave
        // the count because the caller now holds it.
        if (fresh && spareCanvas.isValid())
        {
            canvas = std::exchange (spareCanvas, {});
            bytes -= pixelcopy::bytesOf (canvas);
        }
        else
        {
            if (fresh)
                canvas = MappedImageType::image (juce::Image::ARGB, size.getWidth(), size.getHeight(), false);

            pixelcopy::copyArea (whole, size, canvas, {});
        }

        // After a restart from the first frame, the whole canvas counts as changed.
        changed.add (size);
        from = first;
    }

    for (auto f = from; f != frame;)
    {
        f = (f + 1) % count;
        const auto& step = steps[(size_t) f];
        apply (step, canvas);

        for (auto& tile : step)
            changed.add (tile.area);
    }

    shown = frame;
    return true;
}
