#include "presets/DefaultPresetEdits.h"

#include "platform/FileSnapshot.h"
#include "presets/PresetFolderMaintenance.h"
#include "presets/PresetFormat.h"
#include "presets/PresetManager.h"
#include "presets/PresetOptionWorker.h"
#include "presets/StateBlob.h"
#include "presets/StateEnvelope.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <vector>

namespace
{
    bool holdsChildTaggedForDefault (const juce::XmlElement& xml, const juce::String& tag)
    {
        for (auto* child : xml.getChildIterator())
            if (StateBlob::isTagged (*child, tag))
                return true;

        return false;
    }

    // True when the preset changed.
    bool applyDefaultEntryEdit (juce::XmlElement& xml, const juce::String& value, const juce::String& id, const juce::String& treeName)
    {
        bool changed = false;

        if (! holdsChildTaggedForDefault (xml, treeName))
        {
            xml.createNewChildElement (treeName);
            changed = true;
        }

        bool matched = false;

        for (auto* child : xml.getChildIterator())
        {
            if (StateBlob::isTagged (*child, treeName) && StateBlob::firstAttributeIs (*child, id))
            {
                matched = true;
                changed = StateBlob::setValueAttribute (*child, value) || changed;
            }
        }

        if (! matched)
        {
            auto* entry = xml.createNewChildElement (treeName);
            entry->setAttribute ("id", id);
            entry->setAttribute ("value", value);
            changed = true;
        }

        return changed;
    }

    void appendDefaultSizeEntry (juce::XmlElement& xml, const juce::String& id, double value)
    {
        auto* entry = xml.createNewChildElement (Globals::pEXTRATree);
        entry->setAttribute ("id", id);
        entry->setAttribute ("value", value);
    }

    // Rewrites the file whether or not a value changed, as the window's size
    // has always been stored.
    bool applyDefaultSize (juce::XmlElement& xml, double width, double height, double designWidth, double designHeight)
    {
        bool widthFound = false, heightFound = false;

        for (auto* child : xml.getChildIterator())
        {
            if (! StateBlob::isTagged (*child, Globals::pEXTRATree))
                continue;

            if (StateBlob::firstAttributeIs (*child, Globals::pWindowWidth))
            {
                child->setAttribute ("value", width);
                widthFound = true;
            }
            else if (StateBlob::firstAttributeIs (*child, Globals::pWindowHeight))
            {
                child->setAttribute ("value", height);
                heightFound = true;
            }
        }

        // Entries that were missing get the design size, not the window's.
        if (! widthFound)
            appendDefaultSizeEntry (xml, Globals::pWindowWidth, designWidth);

        if (! heightFound)
            appendDefaultSizeEntry (xml, Globals::pWindowHeight, designHeight);

        return true;
    }
}

struct DefaultPresetEdits::Edit
{
    juce::File folder;
    bool exactNameOnly = false; // "Default" itself, not another letter case
    std::function<bool (juce::XmlElement&)> apply; // true when the preset changed
};

struct DefaultPresetEdits::Waiting
{
    std::mutex writing; // held while edits are written, so that none overtakes another
    std::mutex lock;
    std::vector<Edit> edits;

    void writeAll()
    {
        const std::lock_guard<std::mutex> inOrder (writing);
        std::vector<Edit> taken;

        {
            const std::lock_guard<std::mutex> sl (lock);
            taken.swap (edits);
        }

        std::vector<juce::File> folders;

        for (const auto& edit : taken)
            if (std::find (folders.begin(), folders.end(), edit.folder) == folders.end())
                folders.push_back (edit.folder);

        for (const auto& folder : folders)
            writeInto (folder, taken);
    }

    static void writeInto (const juce::File& folder, const std::vector<Edit>& taken)
    {
        // Each file named Default in any letter case is edited on its own,
        // so that none of them is ever overwritten with another's content.
        for (const auto& file : PresetManager::fillTheFileArray (folder, {}))
        {
            if (! PresetFolderMaintenance::isDefaultPreset (file))
                continue;

            const bool exactName = file.getFileName() == PresetFolderMaintenance::defaultPresetFileName;

            // The writer's option for every preset may be inside this same
            // file (the window closes while it runs): a file replaced meanwhile
            // is read again, so that neither write takes back the other.
            for (int attempt = 0; attempt < 3; ++attempt)
            {
                juce::MemoryBlock content;
                platform::FileSnapshot snapshot;

                if (! platform::readFileBelow (folder, file, (juce::int64) StateEnvelope::maxBytes, content, snapshot))
                    break;

                auto xml = StateEnvelope::parse (content.getData(), content.getSize());

                if (xml == nullptr || ! StateBlob::hasStateRoot (*xml))
                    break;

                bool changed = false;

                for (const auto& edit : taken)
                    if (edit.folder == folder && (exactName || ! edit.exactNameOnly))
                        changed = edit.apply (*xml) || changed;

                juce::MemoryBlock blob;
                StateEnvelope::write (*xml, blob);

                // What the reader would refuse replaces nothing.
                if (! changed || ! StateBlob::isReadable (blob)
                    || platform::replaceIfUnchanged (folder, file, blob, snapshot) != platform::ReplaceResult::changedMeanwhile)
                    break;
            }
        }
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
    add ({ folder, false, [value, id, treeName] (juce::XmlElement& xml) { return applyDefaultEntryEdit (xml, value, id, treeName); } });
}

void DefaultPresetEdits::setDefaultSize (const juce::File& folder, double width, double height, double designWidth, double designHeight)
{
    add ({ folder, true, [=] (juce::XmlElement& xml) { return applyDefaultSize (xml, width, height, designWidth, designHeight); } });
}

void DefaultPresetEdits::add (Edit edit)
{
    bool first = false;

    {
        const std::lock_guard<std::mutex> sl (waiting->lock);
        first = waiting->edits.empty();
        waiting->edits.push_back (std::move (edit));
    }

    // One job takes every edit that waits by the time it runs.
    if (first)
        worker.perform ([state = waiting] (const std::function<bool()>&) { state->writeAll(); });
}

void DefaultPresetEdits::writeWaiting()
{
    waiting->writeAll();
}
