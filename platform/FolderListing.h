#pragma once

#include <juce_core/juce_core.h>

#include <optional>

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

    /** The same, the folder opened from within down as the file operations
        open it: a folder on the way that is (or became) a link leading out of
        within lists as empty. */
    FolderEntries listFolder (const juce::File& within, const juce::File& folder);

    /** The folders alone: the files are passed over without being named. */
    juce::Array<juce::File> listSubFolders (const juce::File& folder);
    juce::Array<juce::File> listSubFolders (const juce::File& within, const juce::File& folder);

    /** While one lives, every listing of its folder on this thread comes from
        one read of the disk, made at the first listing: an operation that
        shows a folder's sub-folders in the tree and its files in the list
        reads it once. Meant for the span of one such operation, inside which
        nothing is written to the folder. Scopes nest; one inside another of
        the same folder shares the outer one's read. */
    class SharedFolderRead
    {
    public:
        explicit SharedFolderRead (const juce::File& folder);
        ~SharedFolderRead();

        /** The shared read of folder, made now if not yet (from within down,
            when given); null when no living scope shares that folder. */
        static const FolderEntries* entriesFor (const juce::File& folder, const juce::File* within = nullptr);

    private:
        const juce::File folder;
        std::optional<FolderEntries> entries;
        SharedFolderRead* const outer;

        JUCE_DECLARE_NON_COPYABLE (SharedFolderRead)
    };
}
