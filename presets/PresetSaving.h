#pragma once

#include <juce_core/juce_core.h>

/** Writing the current state as a preset file. A preset file holds exactly the
    processor's state; nothing on disk is replaced unless the user named it. */
namespace PresetSaving
{
    enum class Outcome
    {
        saved,
        /** The folder to save into is not a folder inside the preset folder. */
        invalidDestination,
        /** Nothing is left of the typed or chosen name. */
        emptyName,
        writeFailed
    };

    struct Result
    {
        Outcome outcome;
        /** The file written (or that the write was meant for). */
        juce::File file;
    };

    /** The state as a written preset holds it: not modified. */
    juce::MemoryBlock asSaved (const juce::MemoryBlock& state);

    /** Saves content into folder under the typed name made a file name; a name
        already taken gets the first free numbered variant. */
    Result saveAs (const juce::File& presetsRoot, const juce::File& folder, const juce::String& typedName,
                   const juce::MemoryBlock& content);

    /** Writes content over preset, which must lie inside the preset folder. */
    bool overwrite (const juce::File& presetsRoot, const juce::File& preset, const juce::MemoryBlock& content);

    /** Saves content where the system's save dialog pointed, anywhere on disk:
        leading dots are stripped (nothing hidden is written) and the preset
        extension added. The dialog asked before replacing what the user chose;
        a name changed here was never asked about, so it takes a free name. */
    Result saveChosen (const juce::File& chosen, const juce::MemoryBlock& content);
}
