#pragma once

#include <juce_graphics/juce_graphics.h>

/** A vertical strip stored so that any one frame decodes without the others:
    a small index followed by one PNG per frame, where a wholly transparent
    frame is stored as nothing at all. The build writes packs with encode();
    the registry reads the embedded ones in place.

    Layout (32-bit little-endian words): the tag "TWF1", the frame count, the
    width, the frame height, flags (bit 0: the strip has an alpha channel), then
    frame count + 1 offsets from the start of the pack; frame i is the bytes
    between offsets i and i + 1.
*/
class FramePack
{
public:
    /** Splits a strip of `frames` equally high frames; an empty block when the
        strip's height is no multiple of the count or a frame fails to encode. */
    static juce::MemoryBlock encode (const juce::Image& strip, int frames);

    /** Reads a pack in place; the bytes must outlive the reader. A pack whose
        index does not fit its bytes reads as invalid. */
    FramePack (const void* data, size_t sizeInBytes) noexcept;

    bool isValid() const noexcept { return frames > 0; }
    int getNumFrames() const noexcept { return frames; }
    int getWidth() const noexcept { return width; }
    int getFrameHeight() const noexcept { return frameHeight; }

    /** True for a wholly transparent frame; false for a bad index. */
    bool isBlank (int index) const noexcept;

    /** The frame's pixels as a new image, exactly as the strip held them;
        invalid for a bad index or damaged data. Safe on any thread. */
    juce::Image decode (int index) const;

private:
    static constexpr int headerWords = 5;

    juce::uint32 offset (int index) const noexcept;

    const juce::uint8* bytes = nullptr;
    size_t size = 0;
    int frames = 0, width = 0, frameHeight = 0;
    bool hasAlpha = false;
};
