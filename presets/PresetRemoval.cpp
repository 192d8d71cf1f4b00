/*
 * Sorts an item into preset, folder or none for deleting. Moving to the Trash, permanent deletion
 * and the search for mount points are passed to the platform layer together with the preset
 * folder. The file also builds the text of the question asked before a permanent delete and of the
 * report shown after it.
 */
#include "presets/PresetRemoval.h"

#include "platform/DiskNames.h"
#include "platform/Trash.h"
#include "presets/PresetListing.h"
#include "presets/PresetOperations.h"
#include "platform/UntrustedFile.h"

namespace PresetRemoval
{
    Kind kindOf (const juce::File& presetsRoot, const juce::File& item)
    {
        // A missing item is neither a regular file nor a folder, so it falls through to none, just
        // like the Default preset and the preset folder itself.
        if (platform::isRegularFile (item) && ! PresetListing::isDefaultName (item))
            return Kind::preset;

        if (platform::isFolder (item) && ! PresetOperations::isPresetsRoot (presetsRoot, item))
            return Kind::folder;

        return Kind::none;
    }

    bool moveToTrash (const juce::File& presetsRoot, const juce::File& item)
    {
        return platform::moveToTrash (presetsRoot, item);
    }

    platform::DeleteOutcome deleteForGood (const juce::File& presetsRoot, const juce::File& item)
    {
        return platform::deletePermanently (presetsRoot, item);
    }

    juce::Array<juce::File> otherDisksIn (const juce::File& presetsRoot, const juce::File& item)
    {
        return platform::mountPointsIn (presetsRoot, item);
    }

    namespace
    {
        juce::String listOf (const juce::Array<juce::File>& items)
        {
            juce::StringArray lines;

            // Each path goes through platform::shown before it is displayed, one path per line.
            for (const auto& item : items)
                lines.add (platform::shown (item.getFullPathName()));

            return lines.joinIntoString ("\n");
        }
    }

    juce::String permanentDeleteQuestion (const juce::String& name, const juce::Array<juce::File>& otherDisks)
    {
        // With no other disks, the short question is used. Otherwise each mount point is listed so
        // the user sees what will be kept.
        if (otherDisks.isEmpty())
            return "'" + name + "' cannot be moved to the Trash. Delete it permanently?";

        return "'" + name + "' is not moved to the Trash: another disk is mounted at\n" + listOf (otherDisks)
               + "\nDelete everything else in '" + name
               + "' permanently? Nothing on that disk will be deleted.";
    }

    juce::String permanentDeleteReport (const juce::String& name, const platform::DeleteOutcome& outcome)
    {
        // A full delete needs one sentence. Every other result tells first which folders were kept
        // and then what happened to the rest.
        if (outcome.deleted)
            return "'" + name + "' was deleted permanently.";

        juce::String report;

        if (! outcome.stayed.isEmpty())
            report << "These folders are on another disk and were kept:\n"
                   << listOf (outcome.stayed) << "\n";

        // removedSome is checked before stayed. So if nothing was deleted and one folder stayed on
        // another disk, the report lists that folder and ends with "Nothing else was deleted."
        if (outcome.removedSome)
            report << "Some items in '" << name << "' were deleted; what could not be deleted is still there.";
        else if (outcome.stayed.isEmpty())
            report << "Nothing was deleted: '" << name << "' could not be removed.";
        else
            report << "Nothing else was deleted.";

        return report.trimEnd();
    }
}
