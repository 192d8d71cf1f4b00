#include "presets/DefaultPresetEdits.h"

#include "presets/PresetFolderMaintenance.h"
#include "presets/PresetManager.h"
#include "presets/PresetOptionWorker.h"
#include "presets/StateBlob.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace
{
    struct DefaultEntryEdit
    {
        juce::File folder;
        juce::String value, id, treeName;
    };

    bool holdsChildTaggedForDefault (const juce::XmlElement& xml, const juce::String& tag)
    {
        for (auto* child : xml.getChildIterator())
            if (StateBlob::isTagged (*child, tag))
                return true;

        return false;
    }

    // True when the preset changed.
    bool applyDefaultEntryEdit (juce::XmlElement& xml, const DefaultEntryEdit& edit)
    {
        bool changed = false;

        if (! holdsChildTaggedForDefault (xml, edit.treeName))
        {
            xml.createNewChildElement (edit.treeName);
            changed = true;
        }

        bool matched = false;

        for (auto* child : xml.getChildIterator())
        {
            if (StateBlob::isTagged (*child, edit.treeName) && StateBlob::firstAttributeIs (*child, edit.id))
            {
                matched = true;
                changed = StateBlob::setValueAttribute (*child, edit.value) || changed;
            }
        }

        if (! matched)
        {
            auto* entry = xml.createNewChildElement (edit.treeName);
            entry->setAttribute ("id", edit.id);
            entry->setAttribute ("value", edit.value);
            changed = true;
        }

        return changed;
    }

    void writeDefaultEntryEdits (const std::vector<DefaultEntryEdit>& edits)
    {
        std::vector<juce::File> folders;

        for (const auto& edit : edits)
            if (std::find (folders.begin(), folders.end(), edit.folder) == folders.end())
                folders.push_back (edit.folder);

        for (const auto& folder : folders)
        {
            // Each file named Default in any letter case is edited on its own,
            // so that none of them is ever overwritten with another's content.
            for (const auto& file : PresetManager::fillTheFileArray (folder, {}))
            {
                if (! PresetFolderMaintenance::isDefaultPreset (file))
                    continue;

                auto xml = StateBlob::parseFile (file);

                if (xml == nullptr || ! StateBlob::hasStateRoot (*xml))
                    continue;

                bool changed = false;

                for (const auto& edit : edits)
                    if (edit.folder == folder)
                        changed = applyDefaultEntryEdit (*xml, edit) || changed;

                if (changed)
                    StateBlob::writeFile (file, *xml);
            }
        }
    }
}

struct DefaultPresetEdits::Waiting
{
    std::mutex writing; // held while edits are written, so that none overtakes another
    std::mutex lock;
    std::vector<DefaultEntryEdit> edits;

    void writeAll()
    {
        const std::lock_guard<std::mutex> inOrder (writing);
        std::vector<DefaultEntryEdit> taken;

        {
            const std::lock_guard<std::mutex> sl (lock);
            taken.swap (edits);
        }

        if (! taken.empty())
            writeDefaultEntryEdits (taken);
    }
};

DefaultPresetEdits::DefaultPresetEdits (PresetOptionWorker& w) : waiting (std::make_shared<Waiting>()),
                                                                 worker (w) {}

DefaultPresetEdits::~DefaultPresetEdits()
{
    writeWaiting();
}

void DefaultPresetEdits::change (const juce::File& folder, const juce::String& value, const juce::String& id, const juce::String& treeName)
{
    bool first = false;

    {
        const std::lock_guard<std::mutex> sl (waiting->lock);
        first = waiting->edits.empty();
        waiting->edits.push_back ({ folder, value, id, treeName });
    }

    // One job takes every edit that waits by the time it runs.
    if (first)
        worker.perform ([state = waiting] (const std::function<bool()>&) { state->writeAll(); });
}

void DefaultPresetEdits::writeWaiting()
{
    waiting->writeAll();
}
