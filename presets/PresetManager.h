#pragma once

#include <juce_core/juce_core.h>

/** Lists the preset files that lie directly in the preset folder. */
class PresetManager
{
public:
    /** Appends the folder's preset files (regular files and links to them; a
        FIFO, socket, device or folder under a preset's name is no preset) to
        files, in the order the file system lists them, and returns the array. Preset files whose names begin with a
        dot (temporary files left by an interrupted save) go to the Trash first. */
    static juce::Array<juce::File, juce::DummyCriticalSection, 0>
        fillTheFileArray (const juce::File& presetsFolder,
                          juce::Array<juce::File, juce::DummyCriticalSection, 0> files);

    PresetManager() = delete;
};
