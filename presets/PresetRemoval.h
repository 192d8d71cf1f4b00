#pragma once

#include <juce_core/juce_core.h>

#include "platform/FileOperations.h"

/** Deleting a preset or a folder of the preset folder: to the Trash, or for
    good once the user has agreed. */
namespace PresetRemoval
{
    enum class Kind
    {
        /** Nothing that may be deleted: gone, the Default preset, the preset folder itself. */
        none,
        preset,
        folder
    };

    /** What item is, as far as deleting it goes. */
    Kind kindOf (const juce::File& presetsRoot, const juce::File& item);

    /** Moves the item to the Trash of its own disk; false when no Trash takes it
        (it is then where it was). */
    bool moveToTrash (const juce::File& presetsRoot, const juce::File& item);

    /** Deletes the item for good, never reaching into another file system. */
    platform::DeleteOutcome deleteForGood (const juce::File& presetsRoot, const juce::File& item);
}
