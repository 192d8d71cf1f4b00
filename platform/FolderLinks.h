#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace platform
{
    /** Where a folder really lies: every symbolic link on the way followed and
        "." and ".." steps resolved. A path that cannot be resolved (missing,
        a dangling link) comes back unchanged. */
    juce::File resolvedLocation (const juce::File& folder);

    /** Where an item really lies, or would lie once made: the longest part of
        the path that exists with every link on it followed, and the steps below
        that unchanged. Empty when a link on the way dangles or loops, since
        nothing can say where it leads. */
    juce::File realLocation (const juce::File& item);

    /** A folder as the file system knows it, whatever path leads there. */
    struct FolderIdentity
    {
        juce::uint64 device = 0, inode = 0;

        bool operator== (const FolderIdentity& other) const { return device == other.device && inode == other.inode; }
        bool operator!= (const FolderIdentity& other) const { return ! operator== (other); }
        bool operator<(const FolderIdentity& other) const { return device != other.device ? device < other.device : inode < other.inode; }
    };

    /** The folder's device and inode, links followed; nothing when the path
        does not lead to a folder. */
    std::optional<FolderIdentity> folderIdentity (const juce::File& folder);
}
