#pragma once

#include <juce_core/juce_core.h>

#include "platform/FileOperations.h"

/** The browser's folder work as plain functions on folders, apart from any
    widget. Nothing here replaces what is already on disk. */
namespace PresetOperations
{
    /** Creates base when it is missing, then its first free child among
        "New Folder", "New Folder (2)", "New Folder (3)", ... The new folder,
        or an empty file when nothing could be created. Like every function
        here that takes within (the preset folder), every step acts from
        within down and never through a link below it. */
    juce::File makeNewFolder (const juce::File& within, const juce::File& base);

    /** Moves (or, with copy, copies) a preset or a folder into folder under its
        own name; refused when anything already has that name there. Tells a
        move whose original could only partly be removed (the whole item is
        then in folder, and what remains of it where it was). */
    platform::MoveResult transferItem (const juce::File& within, const juce::File& item, const juce::File& folder, bool copy);

    /** The text that says so, under the operation's own title. */
    inline const juce::String keptInBothMessage { "Some items could not be moved. Copies were kept in both places." };

    /** The name a preset from outside gets in the preset folder: its own, with
        leading dots stripped as from typed names. Empty when nothing is left,
        when it is not a preset file name, or when it is the Default preset's. */
    juce::String importedName (const juce::File& file);

    /** Copies a preset from outside into folder under its imported name: its
        content, a link followed once. Nothing in folder is ever replaced. */
    bool importInto (const juce::File& file, const juce::File& within, const juce::File& folder);

    /** True when folder is the preset folder itself (its path, in any letter case). */
    bool isPresetsRoot (const juce::File& presetsRoot, const juce::File& folder);

    /** Where path lies after from was moved to to: to itself for from, the same
        place below to for anything below from, an empty file for the rest. */
    juce::File movedLocation (const juce::File& path, const juce::File& from, const juce::File& to);
}
