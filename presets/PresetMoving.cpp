/*
 * Checks whether a preset or folder may be cut, and carries out pastes and drops, each ending in
 * an Outcome. paste checks existence, destination, ownership and placement again, then hands off
 * to transfer. drop calls transfer directly, and transfer maps transferItem's MoveResult onto
 * Outcome.
 */
#include "presets/PresetMoving.h"

#include "platform/FileOperations.h"
#include "presets/PresetListing.h"
#include "presets/PresetOperations.h"
#include "presets/PresetPaths.h"
#include "platform/UntrustedFile.h"

namespace PresetMoving
{
    namespace
    {
        // An empty path never counts as ours, whatever holdsItem would say of it.
        bool isOurs (const juce::File& presetsRoot, const juce::File& item)
        {
            return item.getFullPathName().isNotEmpty() && PresetPaths::holdsItem (presetsRoot, item);
        }

        bool samePath (const juce::File& a, const juce::File& b)
        {
            return a.getFullPathName().equalsIgnoreCase (b.getFullPathName());
        }

        Result transfer (const juce::File& presetsRoot, const juce::File& item, const juce::File& folder, bool copy)
        {
            // The target comes back with every outcome, failure too.
            const auto target = folder.getChildFile (item.getFileName());

            // This is checked here as well as in transferItem so that a taken name is reported as
            // nameTaken; transferItem reports it only as failed.
            if (platform::isOccupied (target))
                return { Outcome::nameTaken, target };

            switch (PresetOperations::transferItem (presetsRoot, item, folder, copy))
            {
                case platform::MoveResult::moved:
                    return { Outcome::done, target };
                case platform::MoveResult::keptInBoth:
                    return { Outcome::keptInBoth, target };
                case platform::MoveResult::failed:
                    break;
            }

            return { Outcome::failed, target };
        }
    }

    // An empty preset skips the ownership test, so isRegularFile alone decides its answer.
    Outcome cutPreset (const juce::File& presetsRoot, const juce::File& preset)
    {
        // The Default preset keeps its place, as a drop would.
        if ((preset.getFullPathName().isNotEmpty() && ! isOurs (presetsRoot, preset)) || PresetListing::isDefaultName (preset))
            return Outcome::refused;

        return platform::isRegularFile (preset) ? Outcome::done : Outcome::gone;
    }

    Outcome cutFolder (const juce::File& presetsRoot, const juce::File& folder)
    {
        // This is tested before ownership, so the preset folder itself answers isPresetsRoot
        // rather than refused.
        if (PresetOperations::isPresetsRoot (presetsRoot, folder))
            return Outcome::isPresetsRoot;

        if (folder.getFullPathName().isNotEmpty() && ! isOurs (presetsRoot, folder))
            return Outcome::refused;

        return platform::isFolder (folder) ? Outcome::done : Outcome::gone;
    }

    Result paste (const juce::File& presetsRoot, const juce::File& item, bool isFolder, const juce::File& destination)
    {
        if (item.getFullPathName().isEmpty() || ! platform::existsOnDisk (item))
            return { Outcome::gone, {} };

        if (destination.getFullPathName().isEmpty() || ! PresetPaths::isInside (presetsRoot, destination)
            || ! platform::isFolder (destination))
            return { Outcome::notAFolder, {} };

        if (! isOurs (presetsRoot, item) || (! isFolder && PresetListing::isDefaultName (item)))
            return { Outcome::refused, {} };

        if (isFolder && PresetOperations::isPresetsRoot (presetsRoot, item))
            return { Outcome::isPresetsRoot, {} };

        // For example, pasting /P/A into /P/A/B would put A inside itself; destination.isAChildOf
        // (item) catches that.
        if (isFolder && (samePath (destination, item) || destination.isAChildOf (item)))
            return { Outcome::intoItself, {} };

        // Only presets are caught here; a folder pasted into its own parent goes on to transfer.
        if (! isFolder && samePath (item.getParentDirectory(), destination))
            return { Outcome::alreadyThere, {} };

        return transfer (presetsRoot, item, destination, false);
    }

    Result drop (const juce::File& presetsRoot, const juce::File& dragged, const juce::File& folder, bool copy)
    {
        // None of paste's checks run here; only transfer's taken-name test and transferItem stand
        // between the drop and the disk.
        return transfer (presetsRoot, dragged, folder, copy);
    }
}
