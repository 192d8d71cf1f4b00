#pragma once

#include <juce_core/juce_core.h>

/** The browser's folder work as plain functions on folders, apart from any
    widget. Nothing here replaces what is already on disk. */
namespace PresetOperations
{
    /** Creates base when it is missing, then its first free child among
        "New Folder", "New Folder (2)", "New Folder (3)", ... The new folder,
        or an empty file when nothing could be created. */
    juce::File makeNewFolder (const juce::File& base);

    /** Moves (or, with copy, copies) a preset or a folder into folder under its
        own name. Refused when anything already has that name there. */
    bool transferInto (const juce::File& item, const juce::File& folder, bool copy);

    /** Where path lies after from was moved to to: to itself for from, the same
        place below to for anything below from, an empty file for the rest. */
    juce::File movedLocation (const juce::File& path, const juce::File& from, const juce::File& to);
}
