#pragma once

#include <juce_core/juce_core.h>

/** Cutting a preset or folder and pasting it into another folder, and moving
    or copying a folder dropped on another. Nothing at the destination is ever
    replaced, and nothing outside the preset folder is moved. */
namespace PresetMoving
{
    enum class Outcome
    {
        /** Cut: the item may be pasted. Paste or drop: the item is in its new place. */
        done,
        /** Moved across volumes, whose original could only partly be removed:
            the whole item is in its new place, and what remains of it where it was. */
        keptInBoth,
        /** Silently refused: outside the preset folder, or the Default preset. */
        refused,
        /** The item is no longer there. */
        gone,
        /** The preset folder itself, which never moves. */
        isPresetsRoot,
        /** The destination is not a folder inside the preset folder. */
        notAFolder,
        /** A folder into itself or one of its own sub-folders. */
        intoItself,
        /** A preset into the folder it is already in. */
        alreadyThere,
        /** Something of that name is already at the destination. */
        nameTaken,
        failed
    };

    struct Result
    {
        Outcome outcome;
        /** The item's place at the destination. */
        juce::File target;
    };

    /** Whether the preset (a listed row; may be empty) may be cut. */
    Outcome cutPreset (const juce::File& presetsRoot, const juce::File& preset);

    /** Whether the folder (the listed folder; may be empty) may be cut. */
    Outcome cutFolder (const juce::File& presetsRoot, const juce::File& folder);

    /** Moves the cut item into destination under its own name. */
    Result paste (const juce::File& presetsRoot, const juce::File& item, bool isFolder, const juce::File& destination);

    /** Moves, or with copy copies, a dragged folder or preset into folder under its own name. */
    Result drop (const juce::File& presetsRoot, const juce::File& dragged, const juce::File& folder, bool copy);
}
