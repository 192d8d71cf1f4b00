#pragma once

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

/** The frames of an animation at one pixel size, kept as one frame whole and
    every other frame as the tiles where it differs from the frame before it
    (the frame after the last is the first). A job off the message thread makes
    them in playing order, starting at the frame that is shown first; the
    message thread plays what is made so far into a canvas of its own, which
    only copies the changed tiles and never decodes.
*/
class AnimationFrames
{
public:
    /** A frame at the pixel size; invalid when it cannot be made. */
    using Maker = std::function<juce::Image (int frame)>;

    AnimationFrames (int frameCount, juce::Rectangle<int> pixelSize, int firstFrame);

    /** Makes the next frame in playing order; false once every frame is made
        or a frame could not be. Called by one job thread. */
    bool makeNext (const Maker&);

    /** A frame at the pixel size together with where it differs from the
        frame the maker gave before (anything past the first call; it may say
        more than changed, never less). The maker may give the same image each
        time, brought to the frame in place: the frames keep copies. */
    using StepMaker = std::function<juce::Image (int frame, juce::RectangleList<int>& changed)>;

    /** As makeNext, for a maker that knows what changes, so that nothing is
        compared: the step back to the first frame is asked of it too. */
    bool makeNextStep (const StepMaker&);

    int getNumFrames() const noexcept { return count; }
    juce::Rectangle<int> getPixelSize() const noexcept { return size; }

    /** True when the frame can be shown from the frames made so far. */
    bool isMade (int frame) const noexcept;

    /** True when a frame could not be made: nothing more will be. */
    bool hasFailed() const noexcept { return failed.load(); }

    /** Waits up to the timeout for the frame to be made (or for the job to fail). */
    bool waitFor (int frame, int timeoutMilliseconds) const;

    /** Waits up to the timeout for every frame and step to be made; false
        when they are not (or cannot be). */
    bool waitUntilComplete (int timeoutMilliseconds) const;

    bool isComplete() const noexcept { return made.load() > count; }

    /** Bytes of the pixels kept. */
    size_t getBytes() const noexcept { return bytes.load(); }

    /** Brings a canvas that shows frame `shown` (-1: nothing yet) to `frame`,
        adding the pixels that changed to `changed`. False, leaving the canvas
        alone, while the frame is not made. The first canvas brought to a
        frame is one the job made showing the first frame (message thread):
        megabytes of fresh memory filled off the paint that shows them. */
    bool bringTo (juce::Image& canvas, int& shown, int frame, juce::RectangleList<int>& changed) const;

private:
    struct Tile
    {
        juce::Rectangle<int> area;
        juce::Image pixels;
    };

    int offsetOf (int frame) const noexcept { return (frame - first + count) % count; }
    bool isStepMade (int frame) const noexcept;
    void apply (const std::vector<Tile>&, juce::Image& canvas) const;
    bool isUsable (juce::Image&);
    void keep (int frame, const juce::Image&, const juce::RectangleList<int>& changed);
    void fail();
    void publish (int newMade);

    const int count;
    const juce::Rectangle<int> size;
    const int first;

    // clang-format off
    juce::Image whole;                     // the first frame
    std::vector<std::vector<Tile>> steps;  // by the frame each step leads to
    juce::Image previous;                  // the job's last frame
    mutable juce::Image spareCanvas;       // a canvas showing the first frame, for the first to play them
    // clang-format on

    // Frames made in playing order from the first; count + 1 once the step
    // from the last frame back to the first is made too.
    std::atomic<int> made { 0 };
    std::atomic<bool> failed { false };
    mutable std::atomic<size_t> bytes { 0 };
    mutable std::mutex lock;
    mutable std::condition_variable madeChanged;

    JUCE_DECLARE_NON_COPYABLE (AnimationFrames)
};
