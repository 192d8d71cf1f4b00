#include "processor/PluginProcessor.h"

#include "presets/PresetManager.h"
#include "presets/StateBlob.h"

namespace
{
    const juce::String defaultPresetFileName = "Default" + Globals::PresetExtention;

    bool isDefaultPreset (const juce::File& file)
    {
        return file.getFileName().equalsIgnoreCase (defaultPresetFileName);
    }

    bool isEntry (const juce::XmlElement& element, const juce::String& id)
    {
        return element.getTagName().equalsIgnoreCase (Globals::pEXTRATree)
               && element.getStringAttribute ("id").equalsIgnoreCase (id);
    }

    // Brings a preset's index and name entries in line with its place in the
    // list and its file name. Files that cannot be read whole or parsed, and
    // files of other plug-ins, are left exactly as they are.
    void rewritePresetEntries (const juce::File& file, int position)
    {
        auto xml = StateBlob::parseFile (file);

        if (xml == nullptr || ! StateBlob::hasStateRoot (*xml))
            return;

        bool changed = false;

        // The index is stored as a double; its text form writes 0 as 0.0.
        const auto index = juce::var ((double) position).toString();

        for (auto* child : xml->getChildIterator())
            if (isEntry (*child, Globals::pPresetIndex))
                changed = StateBlob::setValueAttribute (*child, index) || changed;

        const auto fileName = file.getFileName();
        const auto name = fileName.length() > Globals::NumOfCharsToDrop
                              ? fileName.dropLastCharacters (Globals::NumOfCharsToDrop)
                              : juce::String();
        bool named = false;

        for (auto* child : xml->getChildIterator())
        {
            if (isEntry (*child, Globals::pPresetName))
            {
                named = true;
                changed = StateBlob::setValueAttribute (*child, name) || changed;
            }
        }

        if (! named)
        {
            auto* entry = xml->createNewChildElement (Globals::pEXTRATree);
            entry->setAttribute ("id", Globals::pPresetName);
            entry->setAttribute ("value", name);
            changed = true;
        }

        if (changed)
            StateBlob::writeFile (file, *xml);
    }
}

void PluginProcessor::maintainPresetFolder()
{
    presetFiles = PresetManager::fillTheFileArray (presetsFolder, {});

    if (std::none_of (presetFiles.begin(), presetFiles.end(), isDefaultPreset))
    {
        // The live state takes the entries too: it is the state the new file holds.
        appendExtraEntry (Globals::pPresetName, "Default", Globals::pEXTRATree);
        appendExtraEntry (Globals::pWindowWidth, 962.0, Globals::pEXTRATree);

        // Written through a temporary file, so a failed write leaves no empty
        // Default behind that later starts would take for a real one.
        const auto file = presetsFolder.getChildFile (defaultPresetFileName);
        presetsFolder.createDirectory();

        if (auto xml = apvts.copyState().createXml())
            StateBlob::writeFile (file, *xml);

        presetFiles.add (file);
    }

    orderPresetFiles (presetFiles);

    for (int i = 0; i < presetFiles.size(); ++i)
        rewritePresetEntries (presetFiles.getReference (i), i);
}

void PluginProcessor::orderPresetFiles (juce::Array<juce::File, juce::DummyCriticalSection, 0>& files)
{
    for (int i = 0; i < files.size(); ++i)
    {
        if (isDefaultPreset (files.getReference (i)))
        {
            files.swap (0, i);
            break;
        }
    }

    // Position 0 never takes part. Names that differ only in letter case are
    // exchanged at every comparison, which decides their order among themselves.
    const auto numFiles = files.size();
    auto nameAt = [&files] (int i) { return files.getReference (i).getFileNameWithoutExtension(); };

    if (numFiles >= 3)
        for (int pass = 0; pass < numFiles - 2; ++pass)
            for (int j = 2; j < numFiles; ++j)
                if (nameAt (j - 1).compareIgnoreCase (nameAt (j)) >= 0)
                    files.swap (j - 1, j);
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
