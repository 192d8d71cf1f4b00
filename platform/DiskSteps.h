#pragma once

#include "platform/FileOperations.h"
#include "platform/FolderHandle.h"

#include <string>
#include <vector>

#include <sys/stat.h>

/** The single steps the file operations are made of, each acting on names in
    open folders and never following a link below them. For the platform
    layer's own use. POSIX systems only. */
namespace platform::disk
{
    /** The item's own record (a link's, not its target's); false when nothing is there. */
    bool statAt (int folder, const std::string& name, struct stat& info);

    /** The names in an open folder, "." and ".." left out; false when it cannot be read. */
    bool namesIn (int folder, std::vector<std::string>& names);

    /** A new locked temporary file in folder, open for writing with the mode
        given (before the umask); its name is stored in name. -1 on failure.
        The lock lives as long as the descriptor, so a clean-up by a later
        start can tell a file whose writer died from one still being written. */
    int createTemporaryFile (int folder, std::string& name, mode_t mode);

    /** The same for a folder, whose descriptor is returned open and locked. */
    int createTemporaryFolder (int folder, std::string& name);

    /** Writes the whole of data; false on a short write. */
    bool writeAll (int fd, const void* data, size_t size);

    /** Renames without ever replacing what is at the destination. */
    bool renameWithoutReplacing (int fromFolder, const std::string& from, int toFolder, const std::string& to,
                                 const juce::File& faultItem);

    /** Copies a file, a link (as a link) or a folder with everything in it
        to a name that must be free. */
    bool copyItem (int fromFolder, const std::string& from, int toFolder, const std::string& to);

    /** Copies the bytes and mode of an open plain file into another open file. */
    bool copyBytes (int source, int destination);

    /** Copies the item at from into a fresh temporary entry of toFolder (a
        file or folder that stays locked while it is filled); its name is
        stored in temporary. False leaves no temporary behind. */
    bool copyToTemporary (int fromFolder, const std::string& from, int toFolder, std::string& temporary);

    struct RemoveState
    {
        bool removedSome = false;
        juce::Array<juce::File> stayed;
    };

    /** Removes an item (a folder deepest first, one entry at a time), stopping
        at the first entry that will not go. A folder at or below it that is
        another file system's mount point is left with everything under it and
        listed in stayed; the rest goes on. path is the item's location, for the fault
        hook and the list. True when the item is gone. */
    bool removeItem (int folder, const std::string& name, const juce::File& path, RemoveState& state);

    /** True when the named folder is the root of a file system mounted there. */
    bool isMountRoot (int folder, const std::string& name);

    /** Adds the mount points at and below the named item to found (none
        below a mount point, links never followed). path is the item's location. */
    void findMountPoints (int folder, const std::string& name, const juce::File& path, juce::Array<juce::File>& found);

    /** True when everything in and below the item could be removed by us. */
    bool everythingRemovable (int folder, const std::string& name);

    /** Flushes a file or folder to the disk. */
    void sync (int fd);
}
