#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstring>

namespace pixelcopy
{
    /** The bytes an image's pixels take, as the memory budgets count them. */
    inline size_t bytesOf (const juce::Image& image)
    {
        return (size_t) image.getWidth() * (size_t) image.getHeight() * 4u;
    }

    /** Copies an area of one image into another of the same pixel format, with
        its top left at `toOrigin`; both must hold the whole area. */
    inline void copyArea (juce::Image from, juce::Rectangle<int> fromArea, juce::Image& to, juce::Point<int> toOrigin)
    {
        const juce::Image::BitmapData source (from, fromArea.getX(), fromArea.getY(), fromArea.getWidth(), fromArea.getHeight(),
                                              juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData target (to, toOrigin.x, toOrigin.y, fromArea.getWidth(), fromArea.getHeight(),
                                        juce::Image::BitmapData::writeOnly);
        const auto rowBytes = (size_t) (fromArea.getWidth() * source.pixelStride);

        for (int y = 0; y < fromArea.getHeight(); ++y)
            std::memcpy (target.getLinePointer (y), source.getLinePointer (y), rowBytes);
    }
}
