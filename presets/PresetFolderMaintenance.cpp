#include "presets/PresetFolderMaintenance.h"

#include "platform/UntrustedFile.h"
#include "presets/PresetListing.h"
#include "presets/StateBlob.h"
#include "presets/StateEnvelope.h"

#include <algorithm>

namespace
{
    bool isEntry (const juce::XmlElement& element, const juce::String& id)
    {
        return element.getTagName().equalsIgnoreCase (Globals::pEXTRATree)
               && element.getStringAttribute ("id").equalsIgnoreCase (id);
    }
}

void PresetFolderMaintenance::rewritePresetEntries (const FileList& files, const std::function<bool()>& shouldStop)
{
    for (int i = 0; i < files.size(); ++i)
    {
        if (shouldStop != nullptr && shouldStop())
            return;

        rewritePresetEntries (files.getReference (i), i);
    }
}

void PresetFolderMaintenance::rewritePresetEntries (const juce::File& file, int position)
{
    // A link is the user's own arrangement: rewriting would put a plain copy in
    // its place. A preset made read-only is kept as it is, as every writer does.
    if (platform::isLink (file) || platform::isReadOnly (file))
        return;

    juce::MemoryBlock original;

    if (! StateBlob::readFile (file, original) || original.getSize() > (size_t) std::numeric_limits<int>::max())
        return;

    auto xml = StateEnvelope::parse (original.getData(), original.getSize());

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

    // The upkeep runs beside the host and the browser: a preset saved or
    // edited since it was read belongs to whoever changed it.
    juce::MemoryBlock now;

    if (changed && StateBlob::readFile (file, now) && now == original)
        StateBlob::writeFile (file, *xml);
}

bool PresetFolderMaintenance::isDefaultPreset (const juce::File& file)
{
    return file.getFileName().equalsIgnoreCase (defaultPresetFileName);
}

bool PresetFolderMaintenance::holdsDefaultPreset (const FileList& files)
{
    return std::any_of (files.begin(), files.end(), isDefaultPreset);
}

void PresetFolderMaintenance::keepFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
        folder.createDirectory();
}

void PresetFolderMaintenance::addDefaultPreset (const juce::File& folder, const juce::XmlElement* state, FileList& files)
{
    // Written through a temporary file, so a failed write leaves no empty
    // Default behind that later starts would take for a real one.
    const auto file = folder.getChildFile (defaultPresetFileName);
    keepFolder (folder);

    if (state != nullptr)
        StateBlob::writeFile (file, *state);

    files.add (file);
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

    // Position 0 never takes part; the rest take the order the list has always
    // had (an exchange sort's, names equal but for letter case included), made
    // in O(n log n) with each name read once: a large library must not hold up
    // the creation of every instance.
    if (files.size() < 3)
        return;

    juce::Array<juce::File> rest;
    rest.addArray (files, 1);
    const auto sorted = PresetListing::sortedByName (rest);

    for (int i = 0; i < sorted.size(); ++i)
        files.setUnchecked (i + 1, sorted.getReference (i));
}
