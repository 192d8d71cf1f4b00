#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** A vertical strip stored so that frames decode without the whole strip. The
    build writes packs with encode() or encodeSteps(); the registry reads the
    embedded ones in place.

    Layout (32-bit little-endian words): the tag "TWF1", the frame count, the
    width, the frame height, flags (bit 0: the strip has an alpha channel; bit
    1: the pack holds steps), then entry count + 1 offsets from the start of
    the pack; entry i is the bytes between offsets i and i + 1.

    A pack of frames has one entry per frame: its PNG, where a wholly
    transparent frame is stored as nothing at all, so any frame decodes alone.

    A pack of steps (for animations, whose frames differ little) has frame
    0's PNG, then for every frame i > 0 the step that turns frame i - 1 into
    it, then the step that turns the last frame back into frame 0. A step is
    the count of the blocks that change (as BlockChanges finds them), their x,
    y, width and height, and one PNG holding their new pixels stacked from the
    top, each at the left edge (nothing when no block changes).
*/
class FramePack
{
public:
    /** Splits a strip of `frames` equally high frames; an empty block when the
        strip's height is no multiple of the count or a frame fails to encode. */
    static juce::MemoryBlock encode (const juce::Image& strip, int frames);

    /** The same strip as a pack of steps. */
    static juce::MemoryBlock encodeSteps (const juce::Image& strip, int frames);

    /** Reads a pack in place; the bytes must outlive the reader. A pack whose
        index does not fit its bytes reads as invalid. */
    FramePack (const void* data, size_t sizeInBytes) noexcept;

    bool isValid() const noexcept { return frames > 0; }
    bool hasSteps() const noexcept { return steps; }
    int getNumFrames() const noexcept { return frames; }
    int getWidth() const noexcept { return width; }
    int getFrameHeight() const noexcept { return frameHeight; }

    /** True for a wholly transparent frame stored alone; false for a bad
        index and for every frame of a pack of steps. */
    bool isBlank (int index) const noexcept;

    /** The frame's pixels as a new image, exactly as the strip held them;
        invalid for a bad index or damaged data. A pack of steps replays the
        steps from frame 0. Safe on any thread. */
    juce::Image decode (int index) const;

    /** What changes from the frame before `index` (the last frame before 0)
        to frame `index`. */
    struct Step
    {
        bool valid = false;
        std::vector<juce::Rectangle<int>> areas;
        juce::Image pixels; // the areas' new pixels, stacked from the top at the left edge
    };

    /** One step of a pack of steps; invalid for a pack of frames, a bad
        index or damaged data. Without pixels only the areas are read. */
    Step step (int index, bool withPixels = true) const;

private:
    static constexpr int headerWords = 5;

    int entries() const noexcept { return frames + (steps ? 1 : 0); }
    juce::uint32 offset (int entry) const noexcept;
    juce::Image decodePng (juce::uint32 start, juce::uint32 end, int w, int h) const;

    const juce::uint8* bytes = nullptr;
    size_t size = 0;
    int frames = 0, width = 0, frameHeight = 0;
    bool hasAlpha = false, steps = false;
};
