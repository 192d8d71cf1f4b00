#pragma once

#include "resources/ArtworkInventory.h"
#include "resources/ImageRegistry.h"

#include <map>

namespace wholestrips
{
    /** A picture's whole strip, frame 0 at the top, put together from its
        embedded frames (the product embeds frames only); invalid for a number
        without a picture. Strips already put together are kept, so asking for
        one twice gives the same image. */
    inline juce::Image assemble (int number)
    {
        static std::map<int, juce::Image> made;

        if (auto found = made.find (number); found != made.end())
            return found->second;

        const auto* item = artwork::ArtworkInventory::find (number);

        if (item == nullptr)
            return {};

        const auto first = ImageRegistry::decodeFrame (number, 0);

        if (! first.isValid())
            return {};

        const auto h = item->frameHeight();
        juce::Image strip (first.getFormat(), item->width, item->height, true);

        for (int index = 0; index < item->frames; ++index)
        {
            auto frame = index == 0 ? first : ImageRegistry::decodeFrame (number, index);
            const juce::Image::BitmapData from (frame, juce::Image::BitmapData::readOnly);
            juce::Image::BitmapData to (strip, 0, index * h, item->width, h, juce::Image::BitmapData::writeOnly);

            for (int y = 0; y < h; ++y)
                std::memcpy (to.getLinePointer (y), from.getLinePointer (y), (size_t) (item->width * from.pixelStride));
        }

        made[number] = strip;
        return strip;
    }
}
