#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
    /** What a file was when it was read: enough to tell, right before it is
        replaced, whether it is still that file. */
    struct FileSnapshot
    {
        juce::uint64 device = 0, inode = 0;
        juce::int64 size = -1, modifiedSeconds = 0, modifiedNanoseconds = 0;
        /** The file's mode bits say nobody may write it, or we may not. */
        bool readOnly = false;

        bool isSameFileAs (const FileSnapshot& other) const
        {
            return device == other.device && inode == other.inode && size == other.size
                   && modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds;
        }
    };

    /** Reads a plain file below within whole (a link is refused, and nothing
        blocks on a pipe); false for anything else, a file over maxSize, or a
        file that changed while it was read. */
    bool readFileBelow (const juce::File& within, const juce::File& file, juce::int64 maxSize,
                        juce::MemoryBlock& content, FileSnapshot& snapshot);

    enum class ReplaceResult
    {
        replaced,
        /** The file is no longer the one read: nothing was written. */
        changedMeanwhile,
        failed
    };

    /** Replaces file with data, as writeFileSafely does (mode and owner kept),
        but only while it is still the file snapshot describes: checked once
        more right before the replace. */
    ReplaceResult replaceIfUnchanged (const juce::File& within, const juce::File& file, const juce::MemoryBlock& data,
                                      const FileSnapshot& snapshot);
}
