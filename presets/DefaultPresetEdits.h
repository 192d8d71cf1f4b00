#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class PresetOptionWorker;

/** Entries of the Default preset changed from the editor (the layout a
    switch chose, the window's width), written on the preset writer's thread
    so that no click waits for the disk. Edits are written in the order given,
    each Default file read and written once for all that wait. Nothing is
    lost: what still waits when the editor closes or the plug-in goes is
    written by writeWaiting(), on the caller's thread. */
class DefaultPresetEdits
{
public:
    explicit DefaultPresetEdits (PresetOptionWorker&);

    /** Writes what still waits. */
    ~DefaultPresetEdits();

    /** The entry `id` of the child `treeName` becomes `value` in every file
        named Default (in any letter case) at the top of the folder. */
    void change (const juce::File& folder, const juce::String& value, const juce::String& id, const juce::String& treeName);

    /** Writes what waits now; returns once nothing waits or is being written. */
    void writeWaiting();

private:
    struct Waiting;
    std::shared_ptr<Waiting> waiting;
    PresetOptionWorker& worker;

    JUCE_DECLARE_NON_COPYABLE (DefaultPresetEdits)
};
