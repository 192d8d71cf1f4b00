/*
 * Renames a preset or folder in place. rename first applies the same tests that
 * PresetRemoval::kindOf uses, then hands a sibling target to moveTo, which reports the outcome
 * without ever replacing another item.
 */
#include "presets/PresetRenaming.h"

#include "platform/FileOperations.h"
#include "presets/PresetListing.h"
#include "presets/PresetNames.h"
#include "presets/PresetOperations.h"
#include "platform/UntrustedFile.h"

namespace PresetRenaming
{
    namespace
    {
        Result moveTo (const juce::File& presetsRoot, const juce::File& item, const juce::File& target, bool isFolder)
        {
            // Identical path text means there is nothing to do, and the disk is never touched.
            if (target.getFullPathName() == item.getFullPathName())
                return { Outcome::unchanged, isFolder, target };

            // An occupied target that is the item itself is allowed, such as a rename that only
            // changes the case of letters on a file system that ignores case.
            if (platform::isOccupied (target) && ! platform::isSameItem (target, item))
                return { Outcome::nameTaken, isFolder, target };

            // The move itself also refuses to replace anything, which covers an item that appears
            // after the check above.
            if (! platform::moveWithoutReplacing (presetsRoot, item, target))
                return { Outcome::failed, isFolder, target };

            return { Outcome::renamed, isFolder, target };
        }
    }

    Result rename (const juce::File& presetsRoot, const juce::File& item, const juce::String& legalName)
    {
        const bool isPreset = platform::isRegularFile (item) && ! PresetListing::isDefaultName (item);

        if (! isPreset && ! (platform::isFolder (item) && ! PresetOperations::isPresetsRoot (presetsRoot, item)))
            return { Outcome::refused, false, {} };

        if (legalName.isEmpty())
            return { Outcome::emptyName, ! isPreset, {} };

        if (isPreset)
            return moveTo (presetsRoot, item, item.getSiblingFile (PresetNames::presetFileName (legalName)), false);

        return moveTo (presetsRoot, item, item.getSiblingFile (legalName), true);
    }
}
