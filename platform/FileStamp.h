#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
    /** What a look at a file or a folder tells of its last change, to the
        nanosecond: a folder's stamp moves whenever an entry is added, removed or
        renamed in it, a file's whenever it is written or replaced. */
    struct FileStamp
    {
        bool exists = false;
        juce::int64 modifiedNs = 0, changedNs = 0;
        juce::uint64 inode = 0, size = 0;

        bool operator== (const FileStamp& other) const noexcept;
        bool operator!= (const FileStamp& other) const noexcept { return ! operator== (other); }
    };

    /** One status call; reads nothing of the item itself. */
    FileStamp stampOf (const juce::File& item);
}
