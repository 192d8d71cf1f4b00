/*
 * Carries out file writes, reads, copies, moves, deletes and cleanup on an open folder descriptor
 * plus a name inside it (ItemInFolder), using the *at system calls. Writes and copies are built
 * under a temporary name in the target folder, synced, and renamed into place, and the folder is
 * synced after a successful rename. Moves try a rename first and fall back to copy-then-remove
 * across volumes. fileStepFails lets a test hook make chosen steps fail, and
 * removeLeftoverTemporaries deletes temporaries that no writer holds locked.
 */
#include "platform/FileOperations.h"

#include "platform/DiskNames.h"
#include "platform/DiskSteps.h"
#include "platform/FileSnapshot.h"
#include "platform/FolderHandle.h"

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform
{
    namespace
    {
        // Holds the test fault hook. It is empty until set, so fileStepFails returns false by
        // default.
        FileFaultFunction& faultFunction()
        {
            static FileFaultFunction function;
            return function;
        }

        fs::path pathOf (const juce::File& file)
        {
            // Built from the path's disk bytes (pathBytesOf), not its display text.
            return fs::path (pathBytesOf (file));
        }

        // Locates the item within its own parent folder, with no wider containing folder.
        ItemInFolder fromOwnFolder (const juce::File& item)
        {
            return ItemInFolder::locate (item.getParentDirectory(), item);
        }

        // True whenever statAt finds anything under the name, whatever its type.
        bool occupiedAt (const ItemInFolder& at)
        {
            struct stat info = {};
            return disk::statAt (at.folder.get(), at.name, info);
        }

        // Captures identity (device and inode), size, modification time and write bits, which
        // together decide whether a file is unchanged.
        FileSnapshot snapshotOf (const struct stat& info)
        {
            FileSnapshot snapshot;
            snapshot.device = (juce::uint64) info.st_dev;
            snapshot.inode = (juce::uint64) info.st_ino;
            snapshot.size = (juce::int64) info.st_size;
#if JUCE_MAC
            const auto& modified = info.st_mtimespec;
#else
            const auto& modified = info.st_mtim;
#endif
            snapshot.modifiedSeconds = (juce::int64) modified.tv_sec;
            snapshot.modifiedNanoseconds = (juce::int64) modified.tv_nsec;
            // Read-only means no write bit for anyone: mode 0444 gives true, while 0644 gives
            // false.
            snapshot.readOnly = (info.st_mode & 0222) == 0;
            return snapshot;
        }

        // A null snapshot means no check and returns true. Otherwise the name must still be a
        // regular file that matches the snapshot.
        bool stillTheSame (const ItemInFolder& at, const FileSnapshot* expected)
        {
            struct stat now = {};
            return expected == nullptr || (disk::statAt (at.folder.get(), at.name, now) && S_ISREG (now.st_mode) && snapshotOf (now).isSameFileAs (*expected));
        }

        // The new content goes into a temporary file in the same folder. It takes over the old
        // file's mode and owner, is fsynced, and is then renamed over the name, or onto a free
        // name when replaceExisting is false. The expected snapshot is checked before the
        // temporary is made and again just before the rename.
        ReplaceResult writeAt (const ItemInFolder& at, const juce::File& file, const juce::MemoryBlock& data,
                               bool replaceExisting, const FileSnapshot* expected = nullptr)
        {
            // Empty data is refused, so this never writes an empty file.
            if (fileStepFails (FileStep::write, file) || data.isEmpty() || ! at.isValid())
                return ReplaceResult::failed;

            struct stat existing = {};
            const bool exists = disk::statAt (at.folder.get(), at.name, existing);

            // A folder is never replaced, and an existing item is replaced only when
            // replaceExisting is set.
            if (exists && (S_ISDIR (existing.st_mode) || ! replaceExisting))
                return ReplaceResult::failed;

            // A file that already differs from the snapshot is reported before any temporary is
            // made.
            if (! stillTheSame (at, expected))
                return ReplaceResult::changedMeanwhile;

            std::string temporary;
            // The temporary is created inside the target folder, so the final rename stays on one
            // file system.
            const int fd = disk::createTemporaryFile (at.folder.get(), temporary, 0666);

            if (fd < 0)
                return ReplaceResult::failed;

            // What replaces a file keeps its mode and owner.
            bool written = disk::writeAll (fd, data.getData(), data.getSize());

            if (written && exists && S_ISREG (existing.st_mode))
            {
                // 07777 copies the setuid, setgid and sticky bits along with the permissions.
                written = ::fchmod (fd, existing.st_mode & 07777) == 0;

                // chown is attempted only when the old owner or group differs from the process's
                // effective ids, which the new file already has.
                if (written && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()))
                    written = ::fchown (fd, existing.st_uid, existing.st_gid) == 0;
            }

            // The data reaches the disk before any name points at it.
            written = written && ::fsync (fd) == 0;
            const auto temporaryFile = childOfDiskName (file.getParentDirectory(), temporary);

            bool changed = false;

            if (written)
            {
                // The second snapshot check sits right before renameat, which replaces the old
                // file in one step.
                if (replaceExisting)
                {
                    written = ! fileStepFails (FileStep::rename, temporaryFile);
                    // A change found here is reported as changedMeanwhile rather than failed.
                    changed = written && ! stillTheSame (at, expected);
                    written = written && ! changed
                              && ::renameat (at.folder.get(), temporary.c_str(), at.folder.get(), at.name.c_str()) == 0;
                }
                else
                {
                    // Without replacing, a name that appeared meanwhile makes the rename fail
                    // rather than being overwritten.
                    written = disk::renameWithoutReplacing (at.folder.get(), temporary, at.folder.get(), at.name, temporaryFile);
                }
            }

            // On any failure the temporary is removed, and the target name keeps what it had.
            if (! written)
                ::unlinkat (at.folder.get(), temporary.c_str(), 0);

            ::close (fd);

            // Syncing the folder makes the rename itself durable.
            if (written)
                disk::sync (at.folder.get());

            // Success gives replaced, and a snapshot mismatch found at rename time gives
            // changedMeanwhile. Every other failure gives failed.
            return written ? ReplaceResult::replaced : changed ? ReplaceResult::changedMeanwhile
                                                               : ReplaceResult::failed;
        }

        // Needs something at the source and nothing at the destination. The copy is made under a
        // temporary name in the destination folder and appears under its name only when complete.
        bool copyAt (const ItemInFolder& from, const juce::File& source, const ItemInFolder& to)
        {
            if (fileStepFails (FileStep::copy, source) || ! from.isValid() || ! to.isValid() || ! occupiedAt (from)
                || occupiedAt (to))
                return false;

            // Built under a temporary name and put in place whole.
            std::string temporary;

            // copyToTemporary fills in the temporary's name, which the rename and the cleanup then
            // use.
            if (! disk::copyToTemporary (from.folder.get(), from.name, to.folder.get(), temporary))
                return false;

            // If the name was taken meanwhile, the partial copy is removed and nothing replaces
            // the occupant.
            if (! disk::renameWithoutReplacing (to.folder.get(), temporary, to.folder.get(), to.name, source))
            {
                disk::RemoveState ignored;
                disk::removeItem (to.folder.get(), temporary, source, ignored);
                return false;
            }

            disk::sync (to.folder.get());
            return true;
        }

        // An occupied destination fails, unless it is the item itself under another name or in
        // another folder (same device and inode). In that case the item goes through a temporary
        // name. Otherwise a rename is tried, and only EXDEV leads to copy-then-remove.
        MoveResult moveAt (const ItemInFolder& from, const juce::File& source, const ItemInFolder& to)
        {
            if (fileStepFails (FileStep::move, source) || ! from.isValid() || ! to.isValid())
                return MoveResult::failed;

            struct stat item = {}, occupant = {};

            // The source must exist.
            if (! disk::statAt (from.folder.get(), from.name, item))
                return MoveResult::failed;

            // A move onto its very own name and folder fails, as does any occupant that is a
            // different item.
            if (disk::statAt (to.folder.get(), to.name, occupant))
            {
                // Only the letter case changes on a volume that ignores it: go round
                // a temporary name, since the destination "exists" as the item itself.
                if (occupant.st_dev != item.st_dev || occupant.st_ino != item.st_ino
                    || (from.name == to.name && from.folder.location() == to.folder.location()))
                    return MoveResult::failed;

                std::string between;
                // Creating a temporary reserves a unique name. The file is then unlinked and
                // closed, so the name is free for the rename: "Take.wav" goes to the temporary
                // name and then to "take.wav".
                const int lock = disk::createTemporaryFile (from.folder.get(), between, 0600);

                if (lock < 0)
                    return MoveResult::failed;

                ::unlinkat (from.folder.get(), between.c_str(), 0);
                ::close (lock);

                // If the first rename fails, nothing has moved yet.
                if (! disk::renameWithoutReplacing (from.folder.get(), from.name, from.folder.get(), between, source))
                    return MoveResult::failed;

                const auto betweenFile = childOfDiskName (source.getParentDirectory(), between);

                // The second rename can fail, for example when the name was taken meanwhile.
                if (disk::renameWithoutReplacing (from.folder.get(), between, to.folder.get(), to.name, betweenFile))
                    return MoveResult::moved;

                // Puts the item back under its original name.
                disk::renameWithoutReplacing (from.folder.get(), between, from.folder.get(), from.name, betweenFile);
                return MoveResult::failed;
            }

            // The hook simulates a cross-volume move by setting EXDEV, so the copy branch runs as
            // it would between volumes.
            if (fileStepFails (FileStep::crossVolume, source))
                errno = EXDEV;
            else if (disk::renameWithoutReplacing (from.folder.get(), from.name, to.folder.get(), to.name, source))
            {
                disk::sync (to.folder.get());
                return MoveResult::moved;
            }

            // Any error other than EXDEV is a real failure and leaves the item in place.
            if (errno != EXDEV)
                return MoveResult::failed;

            // Removability is checked before copying, so no copy is made of something that could
            // not then be removed.
            if (! disk::everythingRemovable (from.folder.get(), from.name) || ! copyAt (from, source, to))
                return MoveResult::failed;

            disk::RemoveState state;

            // Only a complete removal of the original counts as moved.
            if (disk::removeItem (from.folder.get(), from.name, source, state))
                return MoveResult::moved;

            // Once any of the original is gone the copy is the only whole one: it
            // stays, and so does the rest of the original.
            if (state.removedSome)
                return MoveResult::keptInBoth;

            // Nothing of the original was removed, so the copy is deleted and the original stays
            // whole.
            disk::RemoveState ignored;
            disk::removeItem (to.folder.get(), to.name, childOfDiskName (to.folder.location(), to.name), ignored);
            return MoveResult::failed;
        }

        // An invalid location yields the default outcome.
        DeleteOutcome deleteAt (const ItemInFolder& at, const juce::File& item)
        {
            DeleteOutcome outcome;

            if (! at.isValid())
                return outcome;

            disk::RemoveState state;
            // Counts as deleted only if removeItem succeeds and nothing is left under the name.
            outcome.deleted = disk::removeItem (at.folder.get(), at.name, item, state) && ! occupiedAt (at);
            // removedSome is reported only for a partial delete.
            outcome.removedSome = state.removedSome && ! outcome.deleted;
            outcome.stayed = state.stayed;
            return outcome;
        }

        // Walks folders up to maxDepth and removes temporaries, meaning regular files or folders
        // whose names isTemporaryName accepts. A temporary is removed only if an exclusive lock on
        // it succeeds at once and it is still the item first seen. The return value is the number
        // removed.
        int removeTemporariesIn (int folder, const juce::File& path, int depth, int maxDepth)
        {
            std::vector<std::string> names;

            // A maxDepth of 0 searches only the top folder.
            if (depth > maxDepth || ! disk::namesIn (folder, names))
                return 0;

            int removed = 0;

            for (const auto& name : names)
            {
                struct stat info = {};

                if (! disk::statAt (folder, name, info))
                    continue;

                const auto child = childOfDiskName (path, name);

                // Temporaries of other types, such as links, are not removed and are not recursed
                // into either.
                if (isTemporaryName (child.getFileName()) && (S_ISREG (info.st_mode) || S_ISDIR (info.st_mode)))
                {
                    // A living writer holds the lock on its temporary until it is done.
                    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (S_ISDIR (info.st_mode) ? O_DIRECTORY : 0);
                    // O_NOFOLLOW and O_NONBLOCK keep the open from following a link or blocking on
                    // a special file.
                    const int fd = ::openat (folder, name.c_str(), flags);
                    struct stat opened = {};

                    // The inode and device comparison makes sure the item was not swapped between
                    // the stat and the open.
                    if (fd >= 0 && ::flock (fd, LOCK_EX | LOCK_NB) == 0 && ::fstat (fd, &opened) == 0
                        && opened.st_ino == info.st_ino && opened.st_dev == info.st_dev)
                    {
                        disk::RemoveState state;

                        if (disk::removeItem (folder, name, child, state))
                            ++removed;
                    }

                    if (fd >= 0)
                        ::close (fd);

                    continue;
                }

                // Nothing writes into a hidden folder (a Trash among them), so nothing is left there.
                if (S_ISDIR (info.st_mode) && name[0] != '.')
                {
                    // O_NOFOLLOW keeps the walk out of folders reached through links.
                    FolderHandle inner (::openat (folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));

                    if (inner.isValid())
                        removed += removeTemporariesIn (inner.get(), child, depth + 1, maxDepth);
                }
            }

            return removed;
        }
    }

    // True only when a hook is set and that hook returns true for this step and item.
    bool fileStepFails (FileStep step, const juce::File& item)
    {
        const auto& function = faultFunction();
        return function && function (step, item);
    }

    void setFileFaultForTesting (FileFaultFunction function)
    {
        faultFunction() = std::move (function);
    }

    // symlink_status does not follow links, so a dangling link counts as occupied. Any error gives
    // false.
    bool isOccupied (const juce::File& path)
    {
        std::error_code error;
        return fs::symlink_status (pathOf (path), error).type() != fs::file_type::not_found && ! error;
    }

    // An error, for example when either path is missing, gives false.
    bool isSameItem (const juce::File& a, const juce::File& b)
    {
        std::error_code error;
        const bool same = fs::equivalent (pathOf (a), pathOf (b), error);
        return same && ! error;
    }

    bool writeFileSafely (const juce::File& file, const juce::MemoryBlock& data, bool replaceExisting)
    {
        return writeFileSafely (file.getParentDirectory(), file, data, replaceExisting);
    }

    bool writeFileSafely (const juce::File& within, const juce::File& file, const juce::MemoryBlock& data,
                          bool replaceExisting)
    {
        // An empty path is refused.
        if (file.getFullPathName().isEmpty())
            return false;

        return writeAt (ItemInFolder::locate (within, file), file, data, replaceExisting) == ReplaceResult::replaced;
    }

    // Reads a regular file no larger than maxSize, refusing a link at the name. The read must be
    // whole: it must reach exactly the size stat gave, with no byte beyond it, and a second fstat
    // must show the same identity, size and time. content and snapshot change only on success.
    bool readFileBelow (const juce::File& within, const juce::File& file, juce::int64 maxSize,
                        juce::MemoryBlock& content, FileSnapshot& snapshot)
    {
        const auto at = ItemInFolder::locate (within, file);

        if (! at.isValid())
            return false;

        const int fd = ::openat (at.folder.get(), at.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);

        if (fd < 0)
            return false;

        struct stat before = {}, after = {};
        juce::MemoryBlock bytes;
        // A file too large, or not regular, is refused without reading.
        bool whole = ::fstat (fd, &before) == 0 && S_ISREG (before.st_mode) && before.st_size <= maxSize;

        if (whole)
        {
            bytes.setSize ((size_t) before.st_size);
            size_t got = 0;

            // A short read loops, and EINTR retries the read.
            while (whole && got < bytes.getSize())
            {
                const auto n = ::read (fd, static_cast<char*> (bytes.getData()) + got, bytes.getSize() - got);
                // A read of 0 before the end means the file shrank, and the read fails.
                whole = n > 0 || (n < 0 && errno == EINTR);
                got += n > 0 ? (size_t) n : 0;
            }

            char extra = 0;
            // A byte beyond the expected size means the file grew during the read.
            whole = whole && ::read (fd, &extra, 1) == 0 && ::fstat (fd, &after) == 0
                    && snapshotOf (before).isSameFileAs (snapshotOf (after));
        }

        if (whole)
        {
            snapshot = snapshotOf (before);
            // AT_EACCESS checks write access with the effective ids, which adds cases the mode
            // bits miss.
            snapshot.readOnly = snapshot.readOnly || ::faccessat (at.folder.get(), at.name.c_str(), W_OK, AT_EACCESS) != 0;
            content.swapWith (bytes);
        }

        ::close (fd);
        return whole;
    }

    // Replaces the file only while it still matches the snapshot taken when it was read. Otherwise
    // the result is changedMeanwhile.
    ReplaceResult replaceIfUnchanged (const juce::File& within, const juce::File& file, const juce::MemoryBlock& data,
                                      const FileSnapshot& snapshot)
    {
        if (file.getFullPathName().isEmpty())
            return ReplaceResult::failed;

        return writeAt (ItemInFolder::locate (within, file), file, data, true, &snapshot);
    }

    // mkdirat fails if anything already has the name.
    bool makeFolder (const juce::File& within, const juce::File& folder)
    {
        const auto at = ItemInFolder::locate (within, folder);

        // The test hook's write step also covers making folders.
        if (fileStepFails (FileStep::write, folder) || ! at.isValid() || ::mkdirat (at.folder.get(), at.name.c_str(), 0777) != 0)
            return false;

        disk::sync (at.folder.get());
        return true;
    }

    // A keptInBoth result counts as failure here.
    bool moveWithoutReplacing (const juce::File& source, const juce::File& destination)
    {
        return moveItem (source, destination) == MoveResult::moved;
    }

    bool moveWithoutReplacing (const juce::File& within, const juce::File& source, const juce::File& destination)
    {
        return moveItem (within, source, destination) == MoveResult::moved;
    }

    // Each path is located within its own parent folder.
    MoveResult moveItem (const juce::File& source, const juce::File& destination)
    {
        if (source.getFullPathName().isEmpty() || destination.getFullPathName().isEmpty())
            return MoveResult::failed;

        return moveAt (fromOwnFolder (source), source, fromOwnFolder (destination));
    }

    // Both paths are located within the same within folder.
    MoveResult moveItem (const juce::File& within, const juce::File& source, const juce::File& destination)
    {
        return moveAt (ItemInFolder::locate (within, source), source, ItemInFolder::locate (within, destination));
    }

    bool copyWithoutReplacing (const juce::File& source, const juce::File& destination)
    {
        if (source.getFullPathName().isEmpty() || destination.getFullPathName().isEmpty())
            return false;

        return copyAt (fromOwnFolder (source), source, fromOwnFolder (destination));
    }

    bool copyWithoutReplacing (const juce::File& within, const juce::File& source, const juce::File& destination)
    {
        return copyAt (ItemInFolder::locate (within, source), source, ItemInFolder::locate (within, destination));
    }

    // The destination is located within its own parent folder.
    bool copyFileContent (const juce::File& source, const juce::File& destination)
    {
        return copyFileContent (source, destination.getParentDirectory(), destination);
    }

    bool copyFileContent (const juce::File& source, const juce::File& within, const juce::File& destination)
    {
        // Copies only the content of one file into a new file, which never replaces anything.
        if (fileStepFails (FileStep::copy, source) || source.getFullPathName().isEmpty())
            return false;

        // The source comes from outside: a link there is followed one step
        // (a relative one from its own folder), never further.
        const auto from = fromOwnFolder (source);

        if (! from.isValid())
            return false;

        // On a link, O_NOFOLLOW makes the open fail with ELOOP.
        int in = ::openat (from.folder.get(), from.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);

        // The link is read and its target opened relative to the link's folder, again with
        // O_NOFOLLOW, so a link to a link fails. An absolute target is opened as given.
        if (in < 0 && errno == ELOOP)
        {
            char target[4097] = {};
            const auto length = ::readlinkat (from.folder.get(), from.name.c_str(), target, sizeof (target) - 1);

            // A length of 4096 or more may be truncated, so it is refused.
            if (length <= 0 || length >= (ssize_t) sizeof (target) - 1)
                return false;

            in = ::openat (from.folder.get(), target, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        }

        if (in < 0)
            return false;

        // Copied content always lands within within.
        const auto to = ItemInFolder::locate (within, destination);
        bool copied = false;

        // An occupied destination is refused.
        if (to.isValid() && ! occupiedAt (to))
        {
            std::string temporary;
            // The copy gets mode 0600, whatever the source's mode.
            const int out = disk::createTemporaryFile (to.folder.get(), temporary, 0600);

            if (out >= 0)
            {
                // Content is synced before the rename, and the rename does not replace a name that
                // appeared meanwhile.
                copied = disk::copyBytes (in, out) && ::fsync (out) == 0
                         && disk::renameWithoutReplacing (to.folder.get(), temporary, to.folder.get(), to.name, source);

                if (! copied)
                    ::unlinkat (to.folder.get(), temporary.c_str(), 0);
                else
                    disk::sync (to.folder.get());

                ::close (out);
            }
        }

        ::close (in);
        return copied;
    }

    // removedSome, if given, tells whether a failed delete removed part of the item.
    bool deletePermanently (const juce::File& item, bool* removedSome)
    {
        DeleteOutcome outcome;

        // An empty path leaves the outcome as default-constructed.
        if (item.getFullPathName().isNotEmpty())
            outcome = deleteAt (fromOwnFolder (item), item);

        if (removedSome != nullptr)
            *removedSome = outcome.removedSome;

        return outcome.deleted;
    }

    DeleteOutcome deletePermanently (const juce::File& within, const juce::File& item)
    {
        return deleteAt (ItemInFolder::locate (within, item), item);
    }

    // The top folder is opened by its path, and links are followed there, unlike for the folders
    // inside it.
    int removeLeftoverTemporaries (const juce::File& folder, bool topLevelOnly)
    {
        if (folder.getFullPathName().isEmpty())
            return 0;

        const FolderHandle handle (::open (pathBytesOf (folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        // topLevelOnly limits the walk to depth 0. Otherwise it goes at most 64 levels down.
        return handle.isValid() ? removeTemporariesIn (handle.get(), folder, 0, topLevelOnly ? 0 : 64) : 0;
    }
}
