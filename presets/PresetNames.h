#pragma once

#include <juce_core/juce_core.h>

/** How a name typed into the browser becomes a file or folder name. */
namespace PresetNames
{
    /** Trimmed, stripped of what file names may not hold, of leading dots (nothing
        hidden is ever written) and of trailing dots and spaces. May be empty,
        which callers refuse. */
    juce::String makeLegalName (const juce::String& typed);

    /** A preset's file name for a cleaned name: the name keeps its dots, and the
        preset extension is added unless the name already ends with it in any
        letter case. */
    juce::String presetFileName (const juce::String& legalName);

    /** The file itself when nothing is there, else the first free numbered name
        beside it ("Name(2).R46Preset", ...). */
    juce::File firstFreeName (const juce::File& file);
}
