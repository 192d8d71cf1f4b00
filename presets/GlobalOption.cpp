/*
 * Sets one extra entry in every preset file beneath a folder. writeIntoTree resolves the folder
 * and hands it to a TreeWriter, which walks the tree depth first and passes each preset file to
 * update. update reads the file below the root with a snapshot, changes the parsed state through
 * applyTo, and replaces the file only while it still matches that snapshot, tallying each result
 * in the Outcome returned.
 */
#include "presets/GlobalOption.h"

#include "platform/FileOperations.h"
#include "platform/FileSnapshot.h"
#include "platform/FolderLinks.h"
#include "platform/FolderListing.h"
#include "platform/UntrustedFile.h"
#include "presets/PresetListing.h"
#include "presets/PresetPaths.h"
#include "presets/StateBlob.h"
#include "presets/StateEnvelope.h"

#include <set>

namespace GlobalOption
{
    namespace
    {
        // Holds one walk's state: root bounds every read and replace, walked keeps the identities
        // of folders already entered, and outcome gathers the counts across the whole recursion.
        struct TreeWriter
        {
            juce::File root;
            juce::String valueText, id, treeName, initialText;
            const std::function<bool()>& shouldStop;
            Outcome outcome;
            std::set<platform::FolderIdentity> walked;

            bool stopping() const { return shouldStop != nullptr && shouldStop(); }

            void walk (const juce::File& folder)
            {
                // A folder met again (a bind mount of one above it) is passed by.
                const auto identity = platform::folderIdentity (folder);

                // insert reports false for an identity already present, so each folder is entered
                // at most once; a folder whose identity cannot be had is skipped.
                if (! identity.has_value() || ! walked.insert (*identity).second)
                    return;

                // FIFOs, sockets and devices are not listed: reading one would block.
                auto entries = platform::listFolder (folder);
                auto children = entries.files;
                children.addArray (entries.folders);
                // Files and sub-folders are merged and sorted, so they are visited in one path
                // order rather than files first.
                children.sort();

                for (const auto& child : children)
                {
                    // Asked before each child; after a stop, every level of the recursion returns
                    // at its next check.
                    if (stopping())
                        return;

                    if (platform::isLink (child) || PresetListing::isHiddenName (child))
                        continue;

                    if (entries.folders.contains (child))
                        walk (child);
                    else if (PresetListing::hasPresetExtension (child))
                        update (child);
                }
            }

            void update (const juce::File& file)
            {
                // A file whose real location lies outside the root is neither touched nor counted.
                if (! PresetPaths::isInside (root, platform::resolvedLocation (file)))
                    return;

                // A file saved meanwhile is read again, so that the walk never
                // puts back an older state over the user's.
                for (int attempt = 0; attempt < 3; ++attempt)
                {
                    juce::MemoryBlock content;
                    platform::FileSnapshot snapshot;

                    if (! platform::readFileBelow (root, file, StateEnvelope::maxBytes, content, snapshot)
                        || content.getSize() > (size_t) std::numeric_limits<int>::max())
                    {
                        ++outcome.failed;
                        return;
                    }

                    // Bytes that hold no state of ours are not a preset to change.
                    auto xml = StateEnvelope::parse (content.getData(), content.getSize());

                    // No state of ours, or nothing to change, returns without counting: such a
                    // file is neither written nor failed.
                    if (xml == nullptr || ! applyTo (*xml, valueText, id, treeName, initialText))
                        return;

                    // The user made it read-only: it stays as it is.
                    if (snapshot.readOnly)
                    {
                        // Checked only after applyTo, so readOnly counts just the files that would
                        // have changed.
                        ++outcome.readOnly;
                        return;
                    }

                    juce::MemoryBlock blob;
                    StateEnvelope::write (*xml, blob);

                    // Grown past what the reader takes, it would be lost: it stays as it is.
                    if (! StateBlob::isReadable (blob))
                    {
                        ++outcome.failed;
                        return;
                    }

                    // The snapshot taken at read time is what the replace compares against; only
                    // changedMeanwhile falls through to another read.
                    switch (platform::replaceIfUnchanged (root, file, blob, snapshot))
                    {
                        case platform::ReplaceResult::replaced:
                            ++outcome.written;
                            return;

                        case platform::ReplaceResult::failed:
                            ++outcome.failed;
                            return;

                        case platform::ReplaceResult::changedMeanwhile:
                            break;
                    }
                }

                // Reached only when all three attempts found the file changed meanwhile; the newer
                // version stays and one failure is counted.
                ++outcome.failed;
            }
        };
    }

    bool applyTo (juce::XmlElement& xml, const juce::String& valueText, const juce::String& id,
                  const juce::String& treeName, const juce::String& initialText)
    {
        if (! StateBlob::hasStateRoot (xml))
            return false;

        bool holdsEntries = false, exists = false;

        for (auto* child : xml.getChildIterator())
        {
            // exists looks at children of any tag, so an id under another tag prevents a new
            // entry, while holdsEntries needs the treeName tag.
            holdsEntries = holdsEntries || StateBlob::isTagged (*child, treeName);
            exists = exists || StateBlob::firstAttributeIs (*child, id);
        }

        if (! holdsEntries)
            return false;

        bool changed = false;

        if (! exists)
        {
            // Appended before the loop below, which then sets valueText on it as on any other
            // matching child.
            auto* entry = xml.createNewChildElement (treeName);
            entry->setAttribute ("id", id);
            entry->setAttribute ("value", initialText);
            changed = true;
        }

        for (auto* child : xml.getChildIterator())
            if (StateBlob::isTagged (*child, treeName) && StateBlob::firstAttributeIs (*child, id))
                changed = StateBlob::setValueAttribute (*child, valueText) || changed;

        return changed;
    }

    Outcome writeIntoTree (const juce::File& folder, const juce::String& valueText, const juce::String& id,
                           const juce::String& treeName, const juce::String& initialText,
                           const std::function<bool()>& shouldStop)
    {
        // The walk starts where the folder really lies, so that a preset folder
        // kept elsewhere behind a link is still searched.
        const auto root = platform::resolvedLocation (folder);

        if (! platform::isFolder (root))
            return {};

        TreeWriter writer { root, valueText, id, treeName, initialText, shouldStop, {}, {} };
        writer.walk (root);
        return writer.outcome;
    }
}
