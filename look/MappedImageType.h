#pragma once

#include <juce_graphics/juce_graphics.h>

#include "platform/MappedMemory.h"

/** Images whose pixels live in memory mapped for each image alone
    (platform::MappedMemory) and unmapped with it: the pictures the editor
    makes at a window's size, on the message thread or a worker, give their
    memory back the moment they go. An image too small to be worth a mapping
    of its own, or one the system refuses to map, is an ordinary one.
*/
class MappedImageType : public juce::ImageType
{
public:
    /** Pictures of fewer bytes take the ordinary heap (glibc's own default
        threshold for mapping a block apart). */
    static constexpr size_t smallestMapped = 128 * 1024;

    using Pages = platform::MappedMemory::Pages;

    /** Large pages suit a picture painted whole at once (see MappedMemory). */
    explicit MappedImageType (Pages pagesToUse = Pages::small) noexcept : pages (pagesToUse) {}

    juce::ImagePixelData::Ptr create (juce::Image::PixelFormat, int width, int height, bool shouldClearImage) const override;
    int getTypeID() const override;

    /** An image of the format and size: mapped unless small. */
    static juce::Image image (juce::Image::PixelFormat, int width, int height, bool shouldClearImage, Pages = Pages::small);

    /** True when the image's pixels live in a mapping of their own. */
    static bool isMapped (const juce::Image&);

private:
    Pages pages;
};
