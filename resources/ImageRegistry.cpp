#include "resources/ImageRegistry.h"

#include "resources/ArtworkInventory.h"
#include "resources/FramePack.h"
#include "ArtworkData.h"

#include <cstdio>

namespace
{
    // Pictures that look alike share one embedded file.
    const void* namedResource (int number, const char* extension, int& sizeInBytes)
    {
        sizeInBytes = 0;
        const auto* item = artwork::ArtworkInventory::find (number);

        if (item == nullptr)
            return nullptr;

        char name[32];
        std::snprintf (name, sizeof (name), "img%03d_%s", item->sameAs != 0 ? item->sameAs : number, extension);
        return ArtworkData::getNamedResource (name, sizeInBytes);
    }

    // The embedded data lives as long as the program; reading its small index
    // again on each call keeps the registry free of shared state.
    FramePack framesOf (int number)
    {
        int size = 0;
        const auto* data = namedResource (number, "frames", size);
        const auto* item = artwork::ArtworkInventory::find (number);
        FramePack pack (data, (size_t) size);

        if (item == nullptr || ! pack.isValid() || pack.getNumFrames() != item->frames
            || pack.getWidth() != item->width || pack.getFrameHeight() != item->frameHeight())
            return FramePack (nullptr, 0);

        return pack;
    }
}

juce::Image ImageRegistry::decodeFrame (int number, int frameIndex)
{
    return framesOf (number).decode (frameIndex);
}

bool ImageRegistry::isFrameBlank (int number, int frameIndex)
{
    return framesOf (number).isBlank (frameIndex);
}

bool ImageRegistry::hasSteps (int number)
{
    return framesOf (number).hasSteps();
}

FramePack::Step ImageRegistry::decodeStep (int number, int frameIndex, bool withPixels)
{
    return framesOf (number).step (frameIndex, withPixels);
}
