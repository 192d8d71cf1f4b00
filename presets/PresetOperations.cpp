/*
 * Plain folder operations for the browser, each passing within down to the platform calls that do
 * the disk work. makeNewFolder and transferItem refuse occupied names before acting, and
 * importInto vets the name through importedName before copying.
 */
#include "presets/PresetOperations.h"

#include "platform/FileOperations.h"
#include "presets/PresetListing.h"
#include "platform/UntrustedFile.h"

namespace PresetOperations
{
    juce::File makeNewFolder (const juce::File& within, const juce::File& base)
    {
        if (base.getFullPathName().isEmpty())
            return {};

        // Whether making base worked is not checked; if it failed, the first candidate cannot be
        // made either, and the result is empty.
        if (! platform::existsOnDisk (base))
            platform::makeFolder (within, base);

        // The candidates run from New Folder through New Folder (9999); past that, the result is
        // empty.
        for (int n = 1; n < 10000; ++n)
        {
            const auto candidate = base.getChildFile (n == 1 ? juce::String ("New Folder")
                                                             : "New Folder (" + juce::String (n) + ")");

            if (platform::isOccupied (candidate))
                continue;

            // Taken meanwhile: the next number.
            if (platform::makeFolder (within, candidate))
                return candidate;

            // A failure with nothing at that name means creation itself fails, so later numbers
            // would fail too.
            if (! platform::isOccupied (candidate))
                return {};
        }

        return {};
    }

    platform::MoveResult transferItem (const juce::File& within, const juce::File& item, const juce::File& folder, bool copy)
    {
        const auto destination = folder.getChildFile (item.getFileName());

        if (platform::isOccupied (destination))
            return platform::MoveResult::failed;

        // A copy never reports keptInBoth; it is either moved or failed.
        if (copy)
            return platform::copyWithoutReplacing (within, item, destination) ? platform::MoveResult::moved
                                                                              : platform::MoveResult::failed;

        return platform::moveItem (within, item, destination);
    }

    juce::String importedName (const juce::File& file)
    {
        const auto name = file.getFileName().trimCharactersAtStart (".");
        // Rooting the name gives a File whose parts the listing rules can read. For example,
        // ..Bass.R46Preset becomes Bass.R46Preset and is kept, while .R46Preset becomes R46Preset,
        // which has no extension, so the result is empty.
        const juce::File named ("/" + name);

        if (name.isEmpty() || named.getFileNameWithoutExtension().isEmpty()
            || ! PresetListing::hasPresetExtension (named) || PresetListing::isDefaultName (named))
            return {};

        return name;
    }

    bool importInto (const juce::File& file, const juce::File& within, const juce::File& folder)
    {
        const auto name = importedName (file);

        if (name.isEmpty() || ! platform::isFolder (folder))
            return false;

        return platform::copyFileContent (file, within, folder.getChildFile (name));
    }

    bool isPresetsRoot (const juce::File& presetsRoot, const juce::File& folder)
    {
        return folder.getFullPathName().equalsIgnoreCase (presetsRoot.getFullPathName());
    }

    juce::File movedLocation (const juce::File& path, const juce::File& from, const juce::File& to)
    {
        if (path == from)
            return to;

        // For example, when /P/A has moved to /P/B/A, /P/A/x/y maps to /P/B/A/x/y.
        if (path.isAChildOf (from))
            return to.getChildFile (path.getRelativePathFrom (from));

        return {};
    }
}
