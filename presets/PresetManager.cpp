#include "presets/PresetManager.h"

#include "platform/Trash.h"
#include "presets/PresetFormat.h"

juce::Array<juce::File, juce::DummyCriticalSection, 0>
    PresetManager::fillTheFileArray (const juce::File& presetsFolder,
                                     juce::Array<juce::File, juce::DummyCriticalSection, 0> files)
{
    if (! presetsFolder.isDirectory())
        return files;

    const auto pattern = "*" + Globals::PresetExtention;

    // A dotted name may be a real preset copied in from elsewhere: the Trash
    // keeps it where the user can get it back.
    for (const auto& file : presetsFolder.findChildFiles (juce::File::findFiles, false, pattern))
        if (file.getFileName().startsWith ("."))
            platform::moveToTrash (file);

    files.addArray (presetsFolder.findChildFiles (juce::File::findFiles, false, pattern));
    return files;
}
