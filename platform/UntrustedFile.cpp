/*
 * Reads a whole file and answers questions about what a path names, on POSIX by the path's exact
 * bytes from pathBytesOf through open, fstat, stat and lstat, and elsewhere through juce::File and
 * FileInputStream. readUntrustedFile opens the path without blocking, checks the opened
 * descriptor's type and size, clears the non-blocking flag, and reads into a fresh block. The
 * block is swapped into dest only on success, so dest is left untouched on every failure. The
 * query functions each return false for an empty path without touching the disk.
 */
#include "platform/UntrustedFile.h"

#include "platform/DiskNames.h"

#if ! JUCE_WINDOWS
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform
{
#if ! JUCE_WINDOWS
    namespace
    {
        // Owns one descriptor and closes it when it leaves scope, so every early return in
        // readUntrustedFile releases it. A negative value from a failed open is never closed, and
        // the type cannot be copied, so a descriptor is closed at most once.
        struct Descriptor
        {
            explicit Descriptor (int d) : fd (d) {}
            ~Descriptor()
            {
                if (fd >= 0)
                    ::close (fd);
            }

            const int fd;
            JUCE_DECLARE_NON_COPYABLE (Descriptor)
        };

        // Loops because read may return fewer bytes than asked. For example, size 10 may come back
        // as 6 and then 4. A return of 0 before size bytes means the file shrank, and that fails,
        // as does any error except an interrupted call.
        bool readAll (int fd, char* dest, size_t size)
        {
            size_t done = 0;

            while (done < size)
            {
                const auto got = ::read (fd, dest + done, size - done);

                if (got < 0 && errno == EINTR)
                    continue;

                if (got <= 0)
                    return false;

                done += (size_t) got;
            }

            // One more byte means the file grew while it was read.
            char extra;

            for (;;)
            {
                const auto got = ::read (fd, &extra, 1);

                if (got < 0 && errno == EINTR)
                    continue;

                // Only an immediate end of file passes: a further byte or a read error gives
                // false.
                return got == 0;
            }
        }
    }

    bool readUntrustedFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& dest)
    {
        const auto path = file.getFullPathName();

        // An empty path fails before anything is opened.
        if (path.isEmpty())
            return false;

        // O_NONBLOCK keeps a FIFO with no writer from hanging the open, O_NOCTTY keeps a terminal
        // device from becoming the controlling terminal, and O_CLOEXEC keeps the descriptor out of
        // child processes.
        Descriptor descriptor (::open (pathBytesOf (file).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));

        if (descriptor.fd < 0)
            return false;

        struct stat info = {};

        // The checks use fstat on the opened descriptor, so they apply to exactly what was opened
        // even if the path is replaced meanwhile. A size equal to maxBytes is accepted.
        if (::fstat (descriptor.fd, &info) != 0 || ! S_ISREG (info.st_mode)
            || info.st_size < 0 || (juce::int64) info.st_size > maxBytes)
            return false;

        // A regular file never blocks, but the flag is cleared anyway so that a
        // file system with odd semantics cannot hand back a short read as EAGAIN.
        const auto flags = ::fcntl (descriptor.fd, F_GETFL);

        // If the flags cannot be read, the read goes ahead with the flag still set, and an EAGAIN
        // then fails readAll rather than being retried.
        if (flags != -1)
            ::fcntl (descriptor.fd, F_SETFL, flags & ~O_NONBLOCK);

        // A zero-length file gives an empty block, and readAll then only checks that no byte
        // follows.
        juce::MemoryBlock content ((size_t) info.st_size, false);

        if (! readAll (descriptor.fd, static_cast<char*> (content.getData()), content.getSize()))
            return false;

        // Swapping avoids a copy, and because it happens last, dest changes only after a complete
        // read.
        dest.swapWith (content);
        return true;
    }

    bool isRegularFile (const juce::File& file)
    {
        struct stat info = {};
        // stat follows links, so a link to a regular file counts.
        return file.getFullPathName().isNotEmpty()
               && ::stat (pathBytesOf (file).c_str(), &info) == 0
               && S_ISREG (info.st_mode);
    }

    bool existsOnDisk (const juce::File& file)
    {
        struct stat info = {};
        return file.getFullPathName().isNotEmpty() && ::stat (pathBytesOf (file).c_str(), &info) == 0;
    }

    bool isFolder (const juce::File& file)
    {
        struct stat info = {};
        return file.getFullPathName().isNotEmpty() && ::stat (pathBytesOf (file).c_str(), &info) == 0
               && S_ISDIR (info.st_mode);
    }

    bool isLink (const juce::File& file)
    {
        struct stat info = {};
        // lstat looks at the link itself, not at its target.
        return file.getFullPathName().isNotEmpty() && ::lstat (pathBytesOf (file).c_str(), &info) == 0
               && S_ISLNK (info.st_mode);
    }

    bool isReadOnly (const juce::File& file)
    {
        const auto path = pathBytesOf (file);
        struct stat info = {};

        // Read-only when stat fails, when no write bit is set for anyone (mode 0444 gives 0444 &
        // 0222 == 0), or when the effective IDs are denied write access. A path with nothing at it
        // therefore counts as read-only.
        return file.getFullPathName().isNotEmpty()
               && (::stat (path.c_str(), &info) != 0 || (info.st_mode & 0222) == 0
                   || ::faccessat (AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0);
    }
#else
    bool readUntrustedFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& dest)
    {
        // This early check avoids opening an oversized file. The length is checked again on the
        // opened stream, because the file may change between the two.
        if (! file.existsAsFile() || file.getSize() > maxBytes)
            return false;

        juce::FileInputStream in (file);

        if (! in.openedOk())
            return false;

        const auto size = in.getTotalLength();

        if (size < 0 || size > maxBytes)
            return false;

        juce::MemoryBlock content;

        // A short read, or bytes left after the expected length, means the file changed length
        // while it was read.
        if ((juce::int64) in.readIntoMemoryBlock (content, (ssize_t) size) != size || ! in.isExhausted())
            return false;

        dest.swapWith (content);
        return true;
    }

    bool isRegularFile (const juce::File& file)
    {
        return file.existsAsFile();
    }

    bool existsOnDisk (const juce::File& file)
    {
        return file.exists();
    }

    bool isFolder (const juce::File& file)
    {
        return file.isDirectory();
    }

    bool isLink (const juce::File& file)
    {
        return file.isSymbolicLink();
    }

    bool isReadOnly (const juce::File& file)
    {
        return ! file.hasWriteAccess();
    }
#endif
}
