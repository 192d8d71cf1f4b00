#include "resources/ImageRegistry.h"

#include "resources/ArtworkInventory.h"
#include "ArtworkData.h"

#include <cstdio>

const void* ImageRegistry::getData (int number, int& sizeInBytes)
{
    sizeInBytes = 0;

    if (artwork::ArtworkInventory::find (number) == nullptr)
        return nullptr;

    char name[32];
    std::snprintf (name, sizeof (name), "img%03d_png", number);
    return ArtworkData::getNamedResource (name, sizeInBytes);
}

juce::Image ImageRegistry::get (int number)
{
    int size = 0;

    if (auto* data = getData (number, size))
        return juce::ImageCache::getFromMemory (data, size);

    return {};
}
