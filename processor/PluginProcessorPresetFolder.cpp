#include "processor/PluginProcessor.h"

#include "platform/FileOperations.h"
#include "presets/PresetFolderMaintenance.h"
#include "presets/PresetFormat.h"
#include "presets/PresetManager.h"
#include "presets/PresetFileWriter.h"
#include "presets/StateBlob.h"

void PluginProcessor::maintainPresetFolder()
{
    // What writers that died (a crash, a kill) left half-written goes first,
    // where it can be looked for at once; a large library's sub-folders are
    // searched on the worker, not while the host waits for the instance.
    platform::removeLeftoverTemporaries (presetsFolder, true);

    presetFiles = PresetManager::fillTheFileArray (presetsFolder, {});

    if (! PresetFolderMaintenance::holdsDefaultPreset (presetFiles))
    {
        // The live state takes the entries too: it is the state the new file holds.
        extraState.appendEntry (Globals::pPresetName, "Default", Globals::pEXTRATree);
        extraState.appendEntry (Globals::pWindowWidth, 962.0, Globals::pEXTRATree);

        const auto xml = apvts.copyState().createXml();
        PresetFolderMaintenance::addDefaultPreset (presetsFolder, xml.get(), presetFiles);
    }

    PresetFolderMaintenance::orderPresetFiles (presetFiles);

    // Bringing each file's entries in line reads every preset: with a large
    // library that would hold up the host for the creation of every instance.
    presetFileWriter.perform ([files = presetFiles, folder = presetsFolder] (const std::function<bool()>& shouldStop) {
        PresetFolderMaintenance::rewritePresetEntries (files, shouldStop);

        if (shouldStop == nullptr || ! shouldStop())
            platform::removeLeftoverTemporaries (folder);
    });
}

bool PluginProcessor::loadStartUpPreset()
{
    const auto position = (int) getEXTRAState (Globals::pPresetIndex, Globals::pEXTRATree);

    if (! juce::isPositiveAndBelow (position, presetFiles.size()))
        return false;

    juce::MemoryBlock content;

    if (! StateBlob::readFile (presetFiles.getReference (position), content)
        || content.isEmpty()
        || content.getSize() > (size_t) std::numeric_limits<int>::max())
        return false;

    setStateInformation (content.getData(), (int) content.getSize());
    return true;
}
