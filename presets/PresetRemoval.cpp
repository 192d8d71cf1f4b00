#include "presets/PresetRemoval.h"

#include "platform/Trash.h"
#include "presets/PresetListing.h"
#include "presets/PresetOperations.h"

namespace PresetRemoval
{
    Kind kindOf (const juce::File& presetsRoot, const juce::File& item)
    {
        if (item.existsAsFile() && ! PresetListing::isDefaultName (item))
            return Kind::preset;

        if (item.isDirectory() && ! PresetOperations::isPresetsRoot (presetsRoot, item))
            return Kind::folder;

        return Kind::none;
    }

    bool moveToTrash (const juce::File& presetsRoot, const juce::File& item)
    {
        return platform::moveToTrash (presetsRoot, item);
    }

    platform::DeleteOutcome deleteForGood (const juce::File& presetsRoot, const juce::File& item)
    {
        return platform::deletePermanently (presetsRoot, item);
    }
}
