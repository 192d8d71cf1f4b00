#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
    /** Reads the whole content of a file that came from anywhere (a download, a
        copied folder, another machine). Only a regular file is read: the path
        is opened without blocking and without becoming the controlling
        terminal, and the open descriptor's type is checked, so a FIFO, socket,
        device or folder under a preset's name is refused at once instead of
        blocking the caller. False for anything that is not a regular file, is
        larger than maxBytes, changes length while read or cannot be read whole. */
    bool readUntrustedFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& dest);

    /** True when the path names a regular file, a link followed; nothing is opened. */
    bool isRegularFile (const juce::File& file);

    /** True when anything is at the path, a link followed (by the path's
        exact bytes, as every check here). */
    bool existsOnDisk (const juce::File& file);

    /** True when the path names a folder, a link followed. */
    bool isFolder (const juce::File& file);

    /** True when the path itself is a link. */
    bool isLink (const juce::File& file);

    /** True when the file's mode bits say nobody may write it, or we may not. */
    bool isReadOnly (const juce::File& file);
}
