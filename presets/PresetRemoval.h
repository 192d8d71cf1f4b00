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

    /** The other file systems mounted at or below the item: such an item is
        not moved to the Trash. */
    juce::Array<juce::File> otherDisksIn (const juce::File& presetsRoot, const juce::File& item);

    /** The question before a permanent delete of the item shown as name: what
        will go, and the other disks at or below it, which will not. */
    juce::String permanentDeleteQuestion (const juce::String& name, const juce::Array<juce::File>& otherDisks);

    /** What a permanent delete of the item shown as name did and did not do. */
    juce::String permanentDeleteReport (const juce::String& name, const platform::DeleteOutcome& outcome);
}
