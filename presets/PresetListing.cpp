#include "presets/PresetListing.h"

#include "processor/Globals.h"

namespace PresetListing
{
    bool hasPresetExtension (const juce::File& file)
    {
        return file.getFileExtension().equalsIgnoreCase (Globals::PresetExtention);
    }

    bool isDefaultName (const juce::File& file)
    {
        return file.getFileNameWithoutExtension().equalsIgnoreCase ("Default");
    }

    bool isHiddenName (const juce::File& file)
    {
        return file.getFileName().startsWith (".");
    }
}
