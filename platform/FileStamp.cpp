/*
 * Takes a nanosecond stamp of a file or folder with one stat call, so two saves in the same second
 * still look different. A missing item or an empty path gives the default stamp, with exists
 * false, and any two such stamps compare equal.
 */
#include "platform/FileStamp.h"

#include "platform/DiskNames.h"

#include <sys/stat.h>

namespace platform
{
    bool FileStamp::operator== (const FileStamp& other) const noexcept
    {
        // changedNs is compared as well, so an item rewritten with its modification time set back
        // still counts as changed.
        return exists == other.exists && modifiedNs == other.modifiedNs && changedNs == other.changedNs
               && inode == other.inode && size == other.size;
    }

    // The framework's modification time has whole seconds only: two saves
    // within one second would look like one.
    FileStamp stampOf (const juce::File& item)
    {
        struct stat info;
        FileStamp stamp;

        // stat follows a link, so a link's stamp describes what it points to.
        if (item.getFullPathName().isEmpty() || stat (pathBytesOf (item).c_str(), &info) != 0)
            return stamp;

        // Example: 5 seconds and 250 nanoseconds give 5000000250.
        const auto ns = [] (const timespec& t) { return (juce::int64) t.tv_sec * 1000000000 + (juce::int64) t.tv_nsec; };

        stamp.exists = true;
#if JUCE_MAC
        stamp.modifiedNs = ns (info.st_mtimespec);
        stamp.changedNs = ns (info.st_ctimespec);
#else
        stamp.modifiedNs = ns (info.st_mtim);
        stamp.changedNs = ns (info.st_ctim);
#endif
        stamp.inode = (juce::uint64) info.st_ino;
        stamp.size = (juce::uint64) info.st_size;
        return stamp;
    }
}
