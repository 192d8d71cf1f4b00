#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
    /** What lies directly in a folder, in the order the file system gives it
        ("." and ".." left out, hidden names kept). A link counts as what it
        leads to; anything that is not a folder, a dangling link too, counts as
        a file. */
    struct FolderEntries
    {
        juce::Array<juce::File> files, folders;
    };

    /** Reads the folder once. The disk is asked about an entry only where the
        folder's own record does not say what it is (links, some file systems),
        so a folder of thousands of presets lists without a look at each. An
        empty result for a folder that cannot be read. */
    FolderEntries listFolder (const juce::File& folder);

    /** The folders alone: the files are passed over without being named. */
    juce::Array<juce::File> listSubFolders (const juce::File& folder);
}
