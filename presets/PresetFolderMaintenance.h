#pragma once

#include "presets/PresetFormat.h"

/** What every start does to the presets at the top of the preset folder: the
    Default preset first, the rest by name, and each file's index and name
    entries in line with its place and its file name. */
class PresetFolderMaintenance
{
public:
    using FileList = juce::Array<juce::File, juce::DummyCriticalSection, 0>;

    inline static const juce::String defaultPresetFileName { "Default" + Globals::PresetExtention };

    static bool isDefaultPreset (const juce::File& file);

    /** Puts the Default preset first and orders the rest by name. */
    static void orderPresetFiles (FileList& files);

    /** Brings a preset's index and name entries in line with its place in the
        list and its file name. Links, files that cannot be read whole or
        parsed, and files of other plug-ins are left exactly as they are. */
    static void rewritePresetEntries (const juce::File& file, int position);

    PresetFolderMaintenance() = delete;
};
