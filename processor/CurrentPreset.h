#pragma once

#include <juce_core/juce_core.h>

class PluginProcessor;

/** How the plug-in state names the current preset, and how a preset file
    becomes the processor's state. */
class CurrentPreset
{
public:
    /** The preset-name entry for a preset file: its path relative to the preset
        folder with as many code points dropped from the end as the preset
        extension has, whatever the file is called. */
    static juce::String nameEntryFor (const juce::File& presetsRoot, const juce::File& preset);

    /** The file a preset-name entry stands for. An entry may lead anywhere (it
        comes from files and host projects): callers check where it lies. */
    static juce::File fileForNameEntry (const juce::File& presetsRoot, const juce::String& entry);

    /** Hands a preset file to the processor's restore. A file that cannot be read
        whole, or whose bytes the restore would refuse, changes nothing and gives
        false. */
    static bool loadIntoProcessor (PluginProcessor& processor, const juce::File& preset);

    CurrentPreset() = delete;
};
