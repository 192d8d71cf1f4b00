#pragma once

#include <juce_core/juce_core.h>

class PluginProcessor;

/** How the plug-in state records the current preset and its modified mark, and
    how a preset file becomes the processor's state. The browser panel keeps its
    own view of these (name button, red dot) in step with them. */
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

    /** Clears the modified mark and stops the processor's watch for changes. */
    static void clearModifiedMark (PluginProcessor& processor);

    /** Starts the processor's watch: from its next tick on, a parameter change marks the preset. */
    static void startModifiedWatch (PluginProcessor& processor);

    /** True when the state says the preset was modified: the entry's leading
        integer is not 0 (text without one reads as 0). */
    static bool storedModifiedMark (PluginProcessor& processor);

    CurrentPreset() = delete;
};
