#include "presets/PresetFolderMaintenance.h"

#include "presets/StateBlob.h"

namespace
{
    bool isEntry (const juce::XmlElement& element, const juce::String& id)
    {
        return element.getTagName().equalsIgnoreCase (Globals::pEXTRATree)
               && element.getStringAttribute ("id").equalsIgnoreCase (id);
    }
}

void PresetFolderMaintenance::rewritePresetEntries (const juce::File& file, int position)
{
    // A link is the user's own arrangement: rewriting would put a plain copy in its place.
    if (file.isSymbolicLink())
        return;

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

bool PresetFolderMaintenance::isDefaultPreset (const juce::File& file)
{
    return file.getFileName().equalsIgnoreCase (defaultPresetFileName);
}

void PresetFolderMaintenance::orderPresetFiles (FileList& files)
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
