#include "presets/PresetManager.h"

#include "platform/FolderListing.h"
#include "platform/UntrustedFile.h"
#include "platform/Trash.h"
#include "presets/PresetFormat.h"

juce::Array<juce::File, juce::DummyCriticalSection, 0>
    PresetManager::fillTheFileArray (const juce::File& presetsFolder,
                                     juce::Array<juce::File, juce::DummyCriticalSection, 0> files)
{
    if (! platform::isFolder (presetsFolder))
        return files;

    // Only regular files (links to them too) are presets: a FIFO under a
    // preset's name would block whoever opens it.
    juce::Array<juce::File> presets;

    for (const auto& file : platform::listFolder (presetsFolder).files)
        if (file.getFileName().endsWith (Globals::PresetExtention))
            presets.add (file);

    // A dotted name may be a real preset copied in from elsewhere: the Trash
    // keeps it where the user can get it back.
    for (const auto& file : presets)
        if (file.getFileName().startsWith ("."))
            platform::moveToTrash (file);

    for (const auto& file : presets)
        if (! file.getFileName().startsWith (".") || platform::isRegularFile (file))
            files.add (file);

    return files;
}
