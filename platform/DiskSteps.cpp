/*
 * Performs single file system steps on names inside already open folder descriptors, using the *at
 * calls with AT_SYMLINK_NOFOLLOW or O_NOFOLLOW so that no link below a folder is ever followed.
 * Temporary entries get a random name under a fixed prefix, are created exclusively, and are
 * claimed with a non-blocking flock plus a device and inode check. Copying recurses between
 * copyItem and copyChildren, and copyToTemporary wraps this in a locked temporary that it removes
 * again on failure. Removal goes depth first through removeItem and removeChildren, keeps every
 * mount root it meets and records it in RemoveState. Raw names turn into juce::File paths through
 * childOfDiskName only for reporting and the fault hook.
 */
#include "platform/DiskSteps.h"

#include "platform/DiskNames.h"

#include <cerrno>
#include <cstdio>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform::disk
{
    namespace
    {
        // Every temporary name is this prefix followed by temporaryDigits hex digits;
        // isTemporaryName at the end recognises exactly that shape, so the two must change
        // together.
        constexpr auto temporaryPrefix = ".~r46-";
        constexpr int temporaryDigits = 8;

        std::string temporaryName()
        {
            // One generator serves every caller; the lock serialises the calls so that concurrent
            // callers never use it at the same time.
            static juce::Random random;
            static juce::CriticalSection lock;
            const juce::ScopedLock sl (lock);

            // The low 32 bits of a random value give at most eight hex digits, and paddedLeft
            // fills shorter ones with zeros, so 0x1a3 becomes 000001a3 and every name has the same
            // length.
            auto digits = juce::String::toHexString ((juce::int64) (random.nextInt64() & 0xffffffff)).paddedLeft ('0', temporaryDigits);
            return temporaryPrefix + digits.toStdString();
        }

        // Claims a freshly made entry: locked, and still the entry at its name
        // (a clean-up that came between making and locking it may have taken
        // it away, and the name must not be trusted then).
        bool lockAsOwn (int folder, const std::string& name, int fd)
        {
            struct stat own = {}, named = {};

            // With LOCK_NB, flock fails at once instead of waiting when another descriptor already
            // holds the lock, so two claimants never both win; stat comparison comes after
            // locking, so a removal before the lock is caught.
            return ::flock (fd, LOCK_EX | LOCK_NB) == 0 && ::fstat (fd, &own) == 0 && statAt (folder, name, named)
                   && own.st_dev == named.st_dev && own.st_ino == named.st_ino;
        }

        bool isMountPointBelow (int folder, const std::string& name, const struct stat& info, dev_t parentDevice)
        {
            // A device number different from the parent's means another file system is mounted
            // here.
            if (info.st_dev != parentDevice)
                return true;

#if defined(STATX_ATTR_MOUNT_ROOT)
            // On the same device a directory can still be a mount root; statx reports that
            // directly when the kernel sets the attribute's mask bit, otherwise the device check
            // alone decides.
            struct statx extended = {};

            if (::statx (folder, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &extended) == 0
                && (extended.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0)
                return (extended.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
#else
            juce::ignoreUnused (folder, name);
#endif
            return false;
        }

        // allGone turns false when an entry is kept for a mount point, while false is returned
        // only for a real failure, including a folder that cannot be listed.
        bool removeChildren (int folder, const juce::File& path, dev_t device, RemoveState& state, bool& allGone)
        {
            std::vector<std::string> names;

            if (! namesIn (folder, names))
                return false;

            for (const auto& name : names)
            {
                struct stat info = {};

                // An entry that can no longer be looked at, such as one removed since the listing,
                // is skipped rather than counted as a failure.
                if (! statAt (folder, name, info))
                    continue;

                const auto childPath = childOfDiskName (path, name);

                // Checked before recursing, so a mount point is recorded and kept without
                // removeItem ever opening it.
                if (S_ISDIR (info.st_mode) && isMountPointBelow (folder, name, info, device))
                {
                    state.stayed.add (childPath);
                    allGone = false;
                    continue;
                }

                // If the stayed count grew, the child was kept because of a mount point inside it;
                // if it did not, the child failed outright.
                const auto stayedBefore = state.stayed.size();

                if (removeItem (folder, name, childPath, state))
                    continue;

                // A folder kept only for the mount point inside it is no
                // failure: the rest beside it goes on.
                if (state.stayed.size() == stayedBefore)
                    return false;

                allGone = false;
            }

            return true;
        }
    }

    bool statAt (int folder, const std::string& name, struct stat& info)
    {
        // AT_SYMLINK_NOFOLLOW makes a link report itself, so no caller ever looks through one.
        return ::fstatat (folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    }

    bool namesIn (int folder, std::vector<std::string>& names)
    {
        // Reopening "." gives fdopendir a descriptor of its own to take over and closedir to
        // close, leaving the caller's folder descriptor open.
        const int own = ::openat (folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (own < 0)
            return false;

        auto* directory = ::fdopendir (own);

        if (directory == nullptr)
        {
            ::close (own);
            return false;
        }

        // readdir returns null both at the end and on an error, and only errno tells them apart.
        errno = 0;

        while (auto* entry = ::readdir (directory))
        {
            // Names stay raw bytes; they become text only through childOfDiskName when a path is
            // needed.
            const std::string name (entry->d_name);

            if (name != "." && name != "..")
                names.push_back (name);
        }

        const bool complete = errno == 0;
        ::closedir (directory);
        return complete;
    }

    int createTemporaryFile (int folder, std::string& name, mode_t mode)
    {
        // O_EXCL makes each attempt either a new file or EEXIST for a taken name, which just draws
        // another name; any other error, or 100 attempts without success, gives -1.
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            name = temporaryName();
            const int fd = ::openat (folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);

            if (fd < 0)
            {
                if (errno == EEXIST)
                    continue;

                return -1;
            }

            // A file that cannot be claimed is closed and another name is tried.
            if (lockAsOwn (folder, name, fd))
                return fd;

            ::close (fd);
        }

        return -1;
    }

    int createTemporaryFolder (int folder, std::string& name)
    {
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            name = temporaryName();

            // mkdirat fails with EEXIST on a taken name, as O_EXCL does for files; since it yields
            // no descriptor, the folder is opened separately before it is claimed.
            if (::mkdirat (folder, name.c_str(), 0700) != 0)
            {
                if (errno == EEXIST)
                    continue;

                return -1;
            }

            const int fd = ::openat (folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

            if (fd >= 0 && lockAsOwn (folder, name, fd))
                return fd;

            if (fd >= 0)
                ::close (fd);
        }

        return -1;
    }

    bool writeAll (int fd, const void* data, size_t size)
    {
        auto* bytes = static_cast<const char*> (data);

        while (size > 0)
        {
            // write may take fewer bytes than asked: for 10000 bytes a return of 4096 leaves 5904
            // for the next round. A signal retries, and zero counts as failure so the loop cannot
            // spin.
            const auto written = ::write (fd, bytes, size);

            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
                return false;

            bytes += written;
            size -= (size_t) written;
        }

        return true;
    }

    bool renameWithoutReplacing (int fromFolder, const std::string& from, int toFolder, const std::string& to,
                                 const juce::File& faultItem)
    {
        // The fault hook makes the step fail as a refused permission would, with errno set to
        // match.
        if (fileStepFails (FileStep::rename, faultItem))
        {
            errno = EACCES;
            return false;
        }

#if JUCE_LINUX
        // RENAME_NOREPLACE has the kernel refuse with EEXIST when the destination exists, with no
        // gap between check and rename.
        if (::renameat2 (fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0)
            return true;

        // Some file systems cannot refuse atomically; the check below is the next best thing.
        if (errno != EINVAL && errno != ENOSYS)
            return false;
#endif

        struct stat info = {};

        // Without that flag an existing destination is reported as EEXIST here, because plain
        // renameat would replace it.
        if (statAt (toFolder, to, info))
        {
            errno = EEXIST;
            return false;
        }

        return ::renameat (fromFolder, from.c_str(), toFolder, to.c_str()) == 0;
    }

    bool copyBytes (int source, int destination)
    {
        struct stat info = {};

        // Only plain files are copied; the mode read here is applied to the copy at the end.
        if (::fstat (source, &info) != 0 || ! S_ISREG (info.st_mode))
            return false;

        char buffer[65536];

        for (;;)
        {
            const auto got = ::read (source, buffer, sizeof (buffer));

            if (got < 0 && errno == EINTR)
                continue;

            if (got < 0)
                return false;

            if (got == 0)
                break;

            if (! writeAll (destination, buffer, (size_t) got))
                return false;
        }

        // fchmod is not subject to the umask, so the copy ends with the source's permission bits
        // exactly, including setuid, setgid and sticky; 0755 stays 0755.
        return ::fchmod (destination, info.st_mode & 07777) == 0;
    }

    namespace
    {
        bool copyChildren (int source, int destination)
        {
            std::vector<std::string> names;

            if (! namesIn (source, names))
                return false;

            for (const auto& name : names)
                if (! copyItem (source, name, destination, name))
                    return false;

            // The mode is set only after all children are in, because the copy was made 0700 so it
            // could be filled even when the source folder is read-only.
            struct stat info = {};
            return ::fstat (source, &info) == 0 && ::fchmod (destination, info.st_mode & 07777) == 0;
        }

        FolderHandle openFolderAt (int folder, const std::string& name)
        {
            // O_NOFOLLOW makes the open fail when the name has become a link, so a folder swapped
            // for a link is never entered.
            return FolderHandle (::openat (folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        }

        int openFileAt (int folder, const std::string& name)
        {
            // O_NONBLOCK keeps the open from hanging on a special file such as a FIFO; copyBytes
            // then rejects anything that is not a plain file.
            return ::openat (folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        }
    }

    bool copyItem (int fromFolder, const std::string& from, int toFolder, const std::string& to)
    {
        struct stat info = {};

        if (! statAt (fromFolder, from, info))
            return false;

        if (S_ISLNK (info.st_mode))
        {
            // The buffer is the link's recorded size, but at least 255, plus two: for st_size 10
            // it holds 257 bytes and readlinkat may fill 256. A result that fills all of them
            // counts as cut off and fails.
            std::vector<char> target ((size_t) std::max<off_t> (info.st_size, 255) + 2);
            const auto length = ::readlinkat (fromFolder, from.c_str(), target.data(), target.size() - 1);

            if (length < 0 || (size_t) length >= target.size() - 1)
                return false;

            target[(size_t) length] = 0;
            return ::symlinkat (target.data(), toFolder, to.c_str()) == 0;
        }

        if (S_ISDIR (info.st_mode))
        {
            const auto source = openFolderAt (fromFolder, from);

            // mkdirat fails on an existing name, so a copy never merges into a folder already
            // there.
            if (! source.isValid() || ::mkdirat (toFolder, to.c_str(), 0700) != 0)
                return false;

            const auto copy = openFolderAt (toFolder, to);
            return copy.isValid() && copyChildren (source.get(), copy.get());
        }

        if (! S_ISREG (info.st_mode))
            return false;

        const int in = openFileAt (fromFolder, from);
        // O_EXCL enforces that the destination name is free.
        const int out = ::openat (toFolder, to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        const bool copied = in >= 0 && out >= 0 && copyBytes (in, out);

        if (in >= 0)
            ::close (in);

        if (out >= 0)
            ::close (out);

        return copied;
    }

    bool copyToTemporary (int fromFolder, const std::string& from, int toFolder, std::string& temporary)
    {
        struct stat info = {};

        if (! statAt (fromFolder, from, info))
            return false;

        bool copied = false;
        int lock = -1;

        if (S_ISLNK (info.st_mode))
        {
            // A link is made at once under its name; no clean-up removes one.
            for (int attempt = 0; attempt < 100 && ! copied; ++attempt)
            {
                temporary = temporaryName();
                copied = copyItem (fromFolder, from, toFolder, temporary);

                // Only a taken name is worth another try with a fresh name; any other failure
                // stops the loop.
                if (! copied && errno != EEXIST)
                    break;
            }

            return copied;
        }

        if (S_ISDIR (info.st_mode))
        {
            const auto source = openFolderAt (fromFolder, from);
            // The source is opened before the temporary is made, so a source that cannot be opened
            // leaves nothing to clean up.
            lock = source.isValid() ? createTemporaryFolder (toFolder, temporary) : -1;
            copied = lock >= 0 && copyChildren (source.get(), lock);
        }
        else if (S_ISREG (info.st_mode))
        {
            const int in = openFileAt (fromFolder, from);
            lock = in >= 0 ? createTemporaryFile (toFolder, temporary, 0600) : -1;
            // fsync makes the copied bytes durable before the copy is reported as done.
            copied = lock >= 0 && copyBytes (in, lock) && ::fsync (lock) == 0;

            if (in >= 0)
                ::close (in);
        }

        // A partly filled temporary is removed while its descriptor still holds the lock, and the
        // descriptor is closed only afterwards.
        if (lock >= 0 && ! copied)
        {
            RemoveState ignored;
            removeItem (toFolder, temporary, childOfDiskName (juce::File ("/"), temporary), ignored);
        }

        if (lock >= 0)
            ::close (lock);

        return copied;
    }

    bool isMountRoot (int folder, const std::string& name)
    {
        struct stat info = {}, parent = {};

        // A mount root is judged against the device of the folder that holds it.
        return statAt (folder, name, info) && S_ISDIR (info.st_mode) && ::fstat (folder, &parent) == 0
               && isMountPointBelow (folder, name, info, parent.st_dev);
    }

    void findMountPoints (int folder, const std::string& name, const juce::File& path, juce::Array<juce::File>& found)
    {
        struct stat info = {};

        if (! statAt (folder, name, info) || ! S_ISDIR (info.st_mode))
            return;

        // A mount root is recorded but not searched, so nothing on another file system is ever
        // listed.
        if (isMountRoot (folder, name))
        {
            found.add (path);
            return;
        }

        FolderHandle inner (::openat (folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        std::vector<std::string> names;

        if (! inner.isValid() || ! namesIn (inner.get(), names))
            return;

        // Each child's path is built from its raw name, so names that are not UTF-8 still identify
        // the exact entries.
        for (const auto& child : names)
            findMountPoints (inner.get(), child, childOfDiskName (path, child), found);
    }

    bool removeItem (int folder, const std::string& name, const juce::File& path, RemoveState& state)
    {
        struct stat info = {};

        // A missing item counts as already removed; any other failure to look at it is a failure.
        if (! statAt (folder, name, info))
            return errno == ENOENT;

        // The root of another file system is never entered, the item itself
        // included: what is on that disk belongs to it, not to this delete.
        if (S_ISDIR (info.st_mode) && isMountRoot (folder, name))
        {
            state.stayed.add (path);
            return false;
        }

        bool allGone = true;

        if (S_ISDIR (info.st_mode))
        {
            FolderHandle inner (::openat (folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));

            // Swapped for something else since it was looked at: not what was named.
            if (! inner.isValid())
                return false;

            struct stat opened = {};

            // The opened folder must have the same device and inode as the earlier lookup, so
            // removal goes on only inside the folder that was looked at.
            if (::fstat (inner.get(), &opened) != 0 || opened.st_ino != info.st_ino || opened.st_dev != info.st_dev)
                return false;

            // The folder's own device is passed down, so any child on another device is kept as a
            // mount point.
            if (! removeChildren (inner.get(), path, opened.st_dev, state, allGone))
                return false;
        }

        if (! allGone)
            return false;

        if (fileStepFails (FileStep::remove, path))
            return false;

        // A folder is empty by now and needs AT_REMOVEDIR; unlinkat on a link removes the link,
        // never its target.
        if (::unlinkat (folder, name.c_str(), S_ISDIR (info.st_mode) ? AT_REMOVEDIR : 0) != 0)
            return false;

        // removedSome tells the caller that the disk changed even if a later step fails.
        state.removedSome = true;
        return true;
    }

    bool everythingRemovable (int folder, const std::string& name)
    {
        // Removing an entry needs write and search permission on the folder that holds it, checked
        // with the effective ids.
        if (::faccessat (folder, ".", W_OK | X_OK, AT_EACCESS) != 0)
            return false;

        struct stat info = {};

        if (! statAt (folder, name, info))
            return false;

        if (! S_ISDIR (info.st_mode))
            return true;

        FolderHandle inner (::openat (folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        std::vector<std::string> names;

        // A folder must also be readable to list it; each subfolder is then checked the same way,
        // while other entries need only their folder's permissions.
        if (! inner.isValid() || ::faccessat (inner.get(), ".", R_OK | W_OK | X_OK, AT_EACCESS) != 0
            || ! namesIn (inner.get(), names))
            return false;

        for (const auto& child : names)
        {
            struct stat childInfo = {};

            if (statAt (inner.get(), child, childInfo) && S_ISDIR (childInfo.st_mode)
                && ! everythingRemovable (inner.get(), child))
                return false;
        }

        return true;
    }

    void sync (int fd)
    {
        // Only EBADF earns a second try, by reopening the folder for reading; success and every
        // other failure end here.
        if (fd < 0 || ::fsync (fd) == 0 || errno != EBADF)
            return;

        // A folder handle names the folder without opening it for reading.
        const int opened = ::openat (fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (opened >= 0)
        {
            ::fsync (opened);
            ::close (opened);
        }
    }
}

namespace platform
{
    bool isTemporaryName (const juce::String& name)
    {
        const juce::String prefix (disk::temporaryPrefix);

        // Matches exactly the names temporaryName makes: the prefix followed by temporaryDigits
        // hex digits, for example the prefix then 00a1b2c3.
        return name.length() == prefix.length() + disk::temporaryDigits && name.startsWith (prefix)
               && name.substring (prefix.length()).containsOnly ("0123456789abcdef");
    }
}
