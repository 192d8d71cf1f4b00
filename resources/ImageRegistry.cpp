#include "resources/ImageRegistry.h"

#include "resources/ArtworkInventory.h"
#include "ArtworkData.h"

#include <cstdio>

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
