#include "presets/PresetManager.h"

#include "processor/Globals.h"

juce::Array<juce::File, juce::DummyCriticalSection, 0>
    PresetManager::fillTheFileArray (const juce::File& presetsFolder,
                                     juce::Array<juce::File, juce::DummyCriticalSection, 0> files)
{
    if (! presetsFolder.isDirectory())
        return files;

    const auto pattern = "*" + Globals::PresetExtention;

    for (const auto& file : presetsFolder.findChildFiles (juce::File::findFiles, false, pattern))
        if (file.getFileName().startsWith ("."))
            file.deleteFile();

    files.addArray (presetsFolder.findChildFiles (juce::File::findFiles, false, pattern));
    return files;
}
