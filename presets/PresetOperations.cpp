#include "presets/PresetOperations.h"

#include "platform/FileOperations.h"
#include "presets/PresetListing.h"

namespace PresetOperations
{
    juce::File makeNewFolder (const juce::File& base)
    {
        if (base.getFullPathName().isEmpty())
            return {};

        if (! base.exists())
            base.createDirectory();

        auto candidate = base.getChildFile ("New Folder");

        for (int n = 2; platform::isOccupied (candidate); ++n)
            candidate = base.getChildFile ("New Folder (" + juce::String (n) + ")");

        if (candidate.createDirectory() && candidate.isDirectory())
            return candidate;

        return {};
    }

    bool transferInto (const juce::File& item, const juce::File& folder, bool copy)
    {
        return transferItem (item, folder, copy) == platform::MoveResult::moved;
    }

    platform::MoveResult transferItem (const juce::File& item, const juce::File& folder, bool copy)
    {
        const auto destination = folder.getChildFile (item.getFileName());

        if (platform::isOccupied (destination))
            return platform::MoveResult::failed;

        if (copy)
            return platform::copyWithoutReplacing (item, destination) ? platform::MoveResult::moved
                                                                      : platform::MoveResult::failed;

        return platform::moveItem (item, destination);
    }

    juce::String importedName (const juce::File& file)
    {
        const auto name = file.getFileName().trimCharactersAtStart (".");
        const juce::File named ("/" + name);

        if (name.isEmpty() || named.getFileNameWithoutExtension().isEmpty()
            || ! PresetListing::hasPresetExtension (named) || PresetListing::isDefaultName (named))
            return {};

        return name;
    }

    bool importInto (const juce::File& file, const juce::File& folder)
    {
        const auto name = importedName (file);

        if (name.isEmpty() || ! folder.isDirectory())
            return false;

        return platform::copyFileContent (file, folder.getChildFile (name));
    }

    juce::File movedLocation (const juce::File& path, const juce::File& from, const juce::File& to)
    {
        if (path == from)
            return to;

        if (path.isAChildOf (from))
            return to.getChildFile (path.getRelativePathFrom (from));

        return {};
    }
}
