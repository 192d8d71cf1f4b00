#pragma once

#include <juce_core/juce_core.h>

/** What the browser shows of a folder on disk: the presets its list holds and
    the sub-folders its tree holds, read from the preset folder down. */
namespace PresetFolderContents
{
    /** The list's rows of folder (see PresetListing::folderRows). Empty for
        what is not a folder, and, when presetsRoot is given, for a folder
        (or a folder link) that leads out of it. */
    juce::Array<juce::File> presetRows (const juce::File& presetsRoot, const juce::File& folder);

    /** The sub-folders the tree shows, in listing order: none whose name begins
        with a dot or that the system hides. With stopAtFirst, at most one. */
    juce::Array<juce::File> visibleSubFolders (const juce::File& presetsRoot, const juce::File& folder, bool stopAtFirst);
}
