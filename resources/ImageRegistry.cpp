#include "resources/ImageRegistry.h"

#include "resources/ArtworkInventory.h"
#include "ArtworkData.h"

#include <cstdio>
#include <cstring>

namespace
{
    const artwork::ImageEntry* frameEntry (int number, int frameIndex)
    {
        const auto* item = artwork::ArtworkInventory::find (number);
        return item != nullptr && frameIndex >= 0 && frameIndex < item->frames ? item : nullptr;
    }

    juce::Image copyOfFrame (juce::Image strip, const artwork::ImageEntry& item, int frameIndex)
    {
        const auto h = item.frameHeight();
        juce::Image frame (strip.getFormat(), item.width, h, false);
        const juce::Image::BitmapData src (strip, 0, frameIndex * h, item.width, h, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData dst (frame, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < h; ++y)
            std::memcpy (dst.getLinePointer (y), src.getLinePointer (y), (size_t) (item.width * src.pixelStride));

        return frame;
    }
}

const void* ImageRegistry::getData (int number, int& sizeInBytes)
{
    sizeInBytes = 0;

    const auto* item = artwork::ArtworkInventory::find (number);

    if (item == nullptr)
        return nullptr;

    // Pictures that look alike share one embedded file, and so one decoded
    // image in the cache, which is keyed by the data's address.
    char name[32];
    std::snprintf (name, sizeof (name), "img%03d_png", item->sameAs != 0 ? item->sameAs : number);
    return ArtworkData::getNamedResource (name, sizeInBytes);
}

juce::Image ImageRegistry::get (int number)
{
    int size = 0;

    if (auto* data = getData (number, size))
        return juce::ImageCache::getFromMemory (data, size);

    return {};
}

juce::Image ImageRegistry::decodeFrame (int number, int frameIndex)
{
    const auto* item = frameEntry (number, frameIndex);
    int size = 0;
    const auto* data = item != nullptr ? getData (number, size) : nullptr;

    if (data == nullptr)
        return {};

    const auto strip = juce::ImageFileFormat::loadFrom (data, (size_t) size);

    if (strip.getWidth() != item->width || strip.getHeight() != item->height)
        return {};

    return copyOfFrame (strip, *item, frameIndex);
}

bool ImageRegistry::isFrameBlank (int number, int frameIndex)
{
    const auto frame = decodeFrame (number, frameIndex);

    if (! frame.isValid() || ! frame.hasAlphaChannel())
        return false;

    const juce::Image::BitmapData data (frame, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            if (data.getPixelColour (x, y).getAlpha() != 0)
                return false;

    return true;
}
