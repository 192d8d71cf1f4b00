#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class PresetOptionWorker;

/** The edits of the Default preset asked for from the editor (the layout a
    switch chose, the window's width, the default window size), written on the
    preset writer's thread so that no click waits for the disk, in the order
    given and after the writer's earlier jobs (the start-up upkeep, an option
    for every preset), each Default file read and written once for all that
    wait. Nothing is lost: what still waits when the editor closes or the
    plug-in goes is written by writeWaiting(), on the caller's thread. */
class DefaultPresetEdits
{
public:
    explicit DefaultPresetEdits (PresetOptionWorker&);

    /** Writes what still waits. */
    ~DefaultPresetEdits();

    /** The entry `id` of the child `treeName` becomes `value` in every file
        named Default (in any letter case) at the top of the folder. */
    void change (const juce::File& folder, const juce::String& value, const juce::String& id, const juce::String& treeName);

    /** The window's size becomes the one the Default preset opens with: in the
        file named exactly Default (a "default" beside it is a preset of its
        own), every width and height entry of the extra state gets it; an entry
        that was missing is added with the design size instead. A file that does
        not parse or holds no plug-in state is left alone. */
    void setDefaultSize (const juce::File& folder, double width, double height, double designWidth, double designHeight);

    /** Writes what waits now; returns once nothing waits or is being written. */
    void writeWaiting();

private:
    struct Edit;
    struct Waiting;
    void add (Edit);

    std::shared_ptr<Waiting> waiting;
    PresetOptionWorker& worker;

    JUCE_DECLARE_NON_COPYABLE (DefaultPresetEdits)
};
