#pragma once

#include "presets/PresetFormat.h"

#include <functional>

/** What every start does to the presets at the top of the preset folder: the
    Default preset first, the rest by name, and each file's index and name
    entries in line with its place and its file name. */
class PresetFolderMaintenance
{
public:
    using FileList = juce::Array<juce::File, juce::DummyCriticalSection, 0>;

    inline static const juce::String defaultPresetFileName { "Default" + Globals::PresetExtention };

    static bool isDefaultPreset (const juce::File& file);

    /** Makes the preset folder if it is missing: a user may remove it while
        the plug-in runs, and the browser opens on it. */
    static void keepFolder (const juce::File& folder);

    /** True when one of the files is a Default preset. */
    static bool holdsDefaultPreset (const FileList& files);

    /** Writes a Default preset holding state into folder (made if missing)
        and adds it to files. */
    static void addDefaultPreset (const juce::File& folder, const juce::XmlElement* state, FileList& files);

    /** Puts the Default preset first and orders the rest by name. */
    static void orderPresetFiles (FileList& files);

    /** Brings a preset's index and name entries in line with its place in the
        list and its file name. Links, files that cannot be read whole or
        parsed, files of other plug-ins, and files that change while they are
        being brought in line, are left exactly as they are. */
    static void rewritePresetEntries (const juce::File& file, int position);

    /** rewritePresetEntries for every file at its place in the list, asking
        between files whether to stop. */
    static void rewritePresetEntries (const FileList& files, const std::function<bool()>& shouldStop);

    PresetFolderMaintenance() = delete;
};
