/*
 * Tells where a folder or item really lies on disk and which folder it is, whatever path leads
 * there. Both location functions go through realpath. resolvedLocation hands the path back
 * unchanged when that fails, realLocation hands back empty. realLocation first climbs to the
 * nearest existing ancestor and then adds the missing names back. folderIdentity reads device and
 * inode from stat. On Windows no link is resolved and no identity is given.
 */
#include "platform/FolderLinks.h"

#include "platform/DiskNames.h"
#include "platform/FileOperations.h"

#if ! JUCE_WINDOWS
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#endif

namespace platform
{
    juce::File resolvedLocation (const juce::File& folder)
    {
        if (folder.getFullPathName().isEmpty())
            return folder;

#if JUCE_WINDOWS
        return folder;
#else
        char buffer[PATH_MAX + 1] = {};

        if (realpath (pathBytesOf (folder).c_str(), buffer) == nullptr)
            return folder;

        return juce::File (textOfDiskBytes (buffer, std::strlen (buffer)));
#endif
    }

    juce::File realLocation (const juce::File& item)
    {
        if (item.getFullPathName().isEmpty())
            return {};

        juce::StringArray missingSteps;
        auto existing = item;

        // isOccupied counts a dangling link as present, so the climb stops at it and realpath then
        // fails, giving empty.
        while (! isOccupied (existing))
        {
            const auto parent = existing.getParentDirectory();

            // The root has been reached without finding anything that exists.
            if (parent == existing)
                break;

            missingSteps.insert (0, existing.getFileName());
            existing = parent;
        }

#if JUCE_WINDOWS
        auto location = existing;
#else
        char buffer[PATH_MAX + 1] = {};

        if (realpath (pathBytesOf (existing).c_str(), buffer) == nullptr)
            return {};

        auto location = juce::File (textOfDiskBytes (buffer, std::strlen (buffer)));
#endif

        // Example: for /a/b/c where only /a exists, as a link to /x, the missing steps b and c
        // give /x/b/c.
        for (const auto& step : missingSteps)
            location = juce::File (location.getFullPathName().trimCharactersAtEnd ("/") + "/" + step);

        return location;
    }

    std::optional<FolderIdentity> folderIdentity (const juce::File& folder)
    {
        if (folder.getFullPathName().isEmpty())
            return {};

#if JUCE_WINDOWS
        return {};
#else
        struct stat info = {};

        if (::stat (pathBytesOf (folder).c_str(), &info) != 0 || ! S_ISDIR (info.st_mode))
            return {};

        return FolderIdentity { (juce::uint64) info.st_dev, (juce::uint64) info.st_ino };
#endif
    }
}
