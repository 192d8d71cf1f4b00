#include "processor/CurrentPreset.h"

#include "presets/PresetFormat.h"
#include "processor/PluginProcessor.h"
#include "presets/StateBlob.h"

juce::String CurrentPreset::nameEntryFor (const juce::File& presetsRoot, const juce::File& preset)
{
    auto relative = preset.getRelativePathFrom (presetsRoot);

    // Only where the separator is a backslash does one stand for a step: elsewhere it belongs to the name.
    if (juce::File::getSeparatorChar() == '\\')
        relative = relative.replaceCharacter ('\\', '/');

    return relative.dropLastCharacters (Globals::NumOfCharsToDrop);
}

juce::File CurrentPreset::fileForNameEntry (const juce::File& presetsRoot, const juce::String& entry)
{
    return presetsRoot.getChildFile (entry + Globals::PresetExtention);
}

bool CurrentPreset::loadIntoProcessor (PluginProcessor& processor, const juce::File& preset)
{
    juce::MemoryBlock bytes;

    if (! StateBlob::readFile (preset, bytes) || ! processor.acceptsState (bytes.getData(), (int) bytes.getSize()))
        return false;

    processor.setEXTRAState (juce::var (0), Globals::pVersion, Globals::pEXTRATree);
    processor.setStateInformation (bytes.getData(), (int) bytes.getSize());
    return true;
}

void CurrentPreset::clearModifiedMark (PluginProcessor& processor)
{
    processor.setEXTRAState (juce::var (0), Globals::pRedDotState, Globals::pEXTRATree);
    processor.redDot.store (false);
    processor.stopTimer (0);
    processor.redDotPending.store (false);
}

void CurrentPreset::startModifiedWatch (PluginProcessor& processor)
{
    processor.startTimer (0, 1000);
}

bool CurrentPreset::storedModifiedMark (PluginProcessor& processor)
{
    return processor.getEXTRAState (Globals::pRedDotState, Globals::pEXTRATree).toString().getIntValue() != 0;
}
