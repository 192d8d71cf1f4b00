#include "presets/PresetOperations.h"

#include "platform/FileOperations.h"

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
        const auto destination = folder.getChildFile (item.getFileName());

        if (platform::isOccupied (destination))
            return false;

        return copy ? platform::copyWithoutReplacing (item, destination)
                    : platform::moveWithoutReplacing (item, destination);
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
