#pragma once

#include <juce_core/juce_core.h>

/** What the preset list shows of a folder: the file rules of the list, apart
    from any widget. */
namespace PresetListing
{
    /** A preset file has the preset extension, in any letter case. */
    bool hasPresetExtension (const juce::File& file);

    /** The Default preset's name, in any letter case. */
    bool isDefaultName (const juce::File& file);

    /** Names beginning with a dot are never listed. */
    bool isHiddenName (const juce::File& file);
}
