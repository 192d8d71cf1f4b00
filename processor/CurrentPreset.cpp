/*
 * Maps preset files to the name entries kept in the plug-in state and back, and loads a preset
 * file into the processor.
 */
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

    // The count dropped is the fixed Globals::NumOfCharsToDrop, not the length of the file's
    // actual extension.
    return relative.dropLastCharacters (Globals::NumOfCharsToDrop);
}

juce::File CurrentPreset::fileForNameEntry (const juce::File& presetsRoot, const juce::String& entry)
{
    // This undoes nameEntryFor only for a file that carried Globals::PresetExtention.
    return presetsRoot.getChildFile (entry + Globals::PresetExtention);
}

bool CurrentPreset::loadIntoProcessor (PluginProcessor& processor, const juce::File& preset)
{
    juce::MemoryBlock bytes;

    // acceptsState is asked first, so bytes the restore would refuse never reach
    // setStateInformation and leave the state as it was.
    if (! StateBlob::readFile (preset, bytes) || ! processor.acceptsState (bytes.getData(), (int) bytes.getSize()))
        return false;

    processor.extraState.setVersion (juce::var (0));
    processor.setStateInformation (bytes.getData(), (int) bytes.getSize());
    return true;
}
