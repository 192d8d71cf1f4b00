#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** File operations that never lose anything: a write goes through a temporary
    file beside its target, a move or copy never replaces what is already at its
    destination, and an operation that fails leaves the original where it was.

    The forms that take a folder within act through open folders from within
    down (see FolderHandle): a folder below within that is, or becomes, a link
    is never followed, so nothing they do lands outside within. The forms
    without it act from the item's own folder. */
namespace platform
{
    enum class FileStep
    {
        /** Writing a file, or making a folder. */
        write,
        move,
        copy,
        trash,
        remove,
        /** The last rename that puts a written file, a copy or a moved item in place. */
        rename,
        /** The item's rename is answered as if the destination lay on another volume. */
        crossVolume
    };

    /** How a move ended. keptInBoth: the destination holds a whole copy, but the
        original could not be fully removed, so what remains of it stays too. */
    enum class MoveResult
    {
        moved,
        failed,
        keptInBoth
    };

    /** Writes data as the whole content of file, through a hidden temporary file
        beside it that takes the file's place only once it is complete. With
        replaceExisting false nothing at file is ever replaced. Empty data is
        refused: an empty file holds nothing a reader could use. */
    bool writeFileSafely (const juce::File& file, const juce::MemoryBlock& data, bool replaceExisting);
    bool writeFileSafely (const juce::File& within, const juce::File& file, const juce::MemoryBlock& data,
                          bool replaceExisting);

    /** Creates the folder (its parent must exist); false when anything is in its place. */
    bool makeFolder (const juce::File& within, const juce::File& folder);

    /** Moves a file or folder to destination, which must not exist (the same
        item under another letter case counts as free). Across volumes the item
        is copied first and the original removed only once the copy is whole. */
    bool moveWithoutReplacing (const juce::File& source, const juce::File& destination);
    bool moveWithoutReplacing (const juce::File& within, const juce::File& source, const juce::File& destination);

    /** The same move, telling a plain failure (nothing changed) from a move
        across volumes whose original could only partly be removed. Removing the
        original begins only once the copy is whole, and the copy is never taken
        back after that. */
    MoveResult moveItem (const juce::File& source, const juce::File& destination);
    MoveResult moveItem (const juce::File& within, const juce::File& source, const juce::File& destination);

    /** Copies a file, or a folder with everything inside it (links are copied
        as links, never followed), to destination, which must not exist. The
        copy is built under a hidden name and appears whole or not at all. */
    bool copyWithoutReplacing (const juce::File& source, const juce::File& destination);
    bool copyWithoutReplacing (const juce::File& within, const juce::File& source, const juce::File& destination);

    /** Copies the content of a file to destination, which must not exist, as a
        new plain file. A link is followed one step (a relative one from its own
        folder); a link to a link, a folder or nothing is refused. */
    bool copyFileContent (const juce::File& source, const juce::File& destination);
    bool copyFileContent (const juce::File& source, const juce::File& within, const juce::File& destination);

    /** Deletes a file, a link or a folder with everything inside it, for good,
        one entry at a time, deepest first. Links are removed themselves: what
        they point to is never touched. When it stops halfway, removedSome (if
        given) tells that part of the item is gone. */
    bool deletePermanently (const juce::File& item, bool* removedSome = nullptr);

    /** How a permanent delete ended. stayed: the mount points below the item,
        each left with everything on it: a delete never reaches into another
        file system. */
    struct DeleteOutcome
    {
        bool deleted = false, removedSome = false;
        juce::Array<juce::File> stayed;
    };

    /** The same delete acting from within down. */
    DeleteOutcome deletePermanently (const juce::File& within, const juce::File& item);

    /** Temporary files and folders have short names of one fixed length in a
        pattern of their own (hidden, without a preset extension), so a name
        of the longest length the disk allows can still be written over, and
        no listing takes one for a preset. */
    bool isTemporaryName (const juce::String& name);

    /** Removes the temporary files and folders that writers which died left in
        folder and below (links and hidden folders not followed), or in folder
        alone. One still in use by a living writer, in this process or
        another, is left alone. The number removed. */
    int removeLeftoverTemporaries (const juce::File& folder, bool topLevelOnly = false);

    /** True when anything is at the path, a dangling link included: what a
        move, copy or new name must not take the place of. */
    bool isOccupied (const juce::File& path);

    /** True when both name one existing item on disk (a name differing only in
        letter case on a volume that ignores case, a hard link). */
    bool isSameItem (const juce::File& a, const juce::File& b);

    /** Tests running as root cannot make the disk refuse anything: the function
        decides which steps fail (true = fail) for which item (the written file,
        or the item moved, copied, trashed or removed). Empty restores the disk. */
    using FileFaultFunction = std::function<bool (FileStep step, const juce::File& item)>;
    void setFileFaultForTesting (FileFaultFunction function);

    /** The test hook's verdict; the platform layer's own steps ask it first. */
    bool fileStepFails (FileStep step, const juce::File& item);
}
