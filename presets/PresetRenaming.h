#pragma once

#include <juce_core/juce_core.h>

/** Renaming a preset or a folder of the preset folder in place. */
namespace PresetRenaming
{
    enum class Outcome
    {
        renamed,
        /** The new name is the old one: nothing to do. */
        unchanged,
        /** Neither a preset that may be renamed nor a folder below the preset folder. */
        refused,
        emptyName,
        nameTaken,
        failed
    };

    struct Result
    {
        Outcome outcome;
        /** Whether the item is a folder (else a preset), for the words that tell the outcome. */
        bool isFolder = false;
        /** The item's new place. */
        juce::File target;
    };

    /** Renames item to legalName (a name already made a file name; a preset
        keeps the preset extension). The Default preset and the preset folder
        itself are never renamed; another item of that name is never replaced. */
    Result rename (const juce::File& presetsRoot, const juce::File& item, const juce::String& legalName);
}
