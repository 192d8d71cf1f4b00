/*
 * Lists the folders and plain files directly inside a folder, and lets nested scopes share one
 * read of it. On POSIX systems, read opens the folder by its path or through FolderHandle from
 * within down. It walks the entries with readdir and sorts them by their listed type, asking the
 * disk only about links and entries of unknown type. Elsewhere a directory iterator sorts them.
 * SharedFolderRead scopes form a stack for each thread. While a scope for a folder lives, every
 * listing of that folder on that thread is served from the read made at the first request.
 */
#include "platform/FolderListing.h"

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
#include "platform/DiskNames.h"
#include "platform/FolderHandle.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace
{
    // Within given, the folder is opened from within down as the file
    // operations open it, so a folder swapped for a link leading out lists
    // nothing; without, by its path.
    void read (const juce::File& folder, juce::Array<juce::File>* files, juce::Array<juce::File>* folders,
               const juce::File* within = nullptr)
    {
        const auto path = folder.getFullPathName();

        if (path.isEmpty())
            return;

        DIR* directory = nullptr;

        if (within == nullptr)
        {
            directory = opendir (platform::pathBytesOf (folder).c_str());
        }
        else
        {
            auto handle = platform::FolderHandle::open (*within, folder);
            // On Linux the handle is opened with O_PATH and cannot be listed, so "." is opened
            // again through it for reading. fdopendir owns fd once it succeeds, so fd is closed
            // here only when fdopendir fails.
            const int fd = handle.isValid() ? ::openat (handle.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;

            if (fd >= 0 && (directory = ::fdopendir (fd)) == nullptr)
                ::close (fd);
        }

        if (directory == nullptr)
            return;

        const int folderFd = ::dirfd (directory);

        // The child's path is the folder's (already a clean absolute path) and
        // a plain name: what getChildFile would make of it, without parsing
        // the whole path again for every entry of a large folder.
        std::string buffer (platform::pathBytesOf (folder));

        // A root path already ends in a slash; without this test "/" would give "//name".
        if (buffer.empty() || buffer.back() != '/')
            buffer += '/';

        const auto prefixLength = buffer.size();
        // One buffer serves every entry: each call cuts it back to the folder prefix and appends
        // the name, so /m/p and "x" give /m/p/x.
        const auto child = [&buffer, prefixLength] (const char* name) {
            buffer.resize (prefixLength);
            buffer += name;
            return juce::File::createFileWithoutCheckingPath (platform::textOfDiskBytes (buffer));
        };

        while (auto* entry = readdir (directory))
        {
            const auto* name = entry->d_name;

            // Only "." and ".." are skipped; hidden names are listed.
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;

            // d_type comes with the entry itself, so folders and plain files cost no extra call.
            if (entry->d_type == DT_DIR)
            {
                if (folders != nullptr)
                    folders->add (child (name));

                continue;
            }

            if (entry->d_type == DT_REG)
            {
                if (files != nullptr)
                    files->add (child (name));

                continue;
            }

            // FIFOs, sockets and devices are never listed: opening one to read
            // it would block or reach hardware.
            if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
                continue;

            const auto file = child (name);
            struct stat info = {};

            // fstatat with flags 0 follows a link, relative to the open folder. For an entry of
            // unknown type it is the only way to learn its kind.
            if (::fstatat (folderFd, name, &info, 0) != 0)
            {
                // A link that cannot be followed, because it dangles or loops, is still listed as
                // a file, so it stays visible. An unknown entry that cannot be read is dropped.
                if (files != nullptr && entry->d_type == DT_LNK)
                    files->add (file);

                continue;
            }

            // A link to a folder is listed as a folder and one to a plain file as a file. A link
            // to anything else is not listed.
            auto* kind = S_ISDIR (info.st_mode) ? folders : S_ISREG (info.st_mode) ? files
                                                                                   : nullptr;

            if (kind != nullptr)
                kind->add (file);
        }

        closedir (directory);
    }
}

#else

namespace
{
    void read (const juce::File& folder, juce::Array<juce::File>* files, juce::Array<juce::File>* folders,
               const juce::File* within = nullptr)
    {
        // Without handles the within rule is only a test on the path.
        if (folder.getFullPathName().isEmpty() || (within != nullptr && ! folder.isAChildOf (*within) && folder != *within))
            return;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        {
            // Anything that is not a folder goes into files.
            if (auto* kind = entry.isDirectory() ? folders : files)
                kind->add (entry.getFile());
        }
    }
}

#endif

namespace platform
{
    namespace
    {
        // The innermost live scope on this thread. Each scope keeps the one it was made inside.
        thread_local SharedFolderRead* innermostShare = nullptr;
    }

    SharedFolderRead::SharedFolderRead (const juce::File& folderToShare)
        : folder (folderToShare),
          outer (innermostShare)
    {
        innermostShare = this;
    }

    SharedFolderRead::~SharedFolderRead()
    {
        // Scopes must end in the reverse of the order they were made, or the stack would point at
        // a destroyed scope.
        jassert (innermostShare == this);
        innermostShare = outer;
    }

    const FolderEntries* SharedFolderRead::entriesFor (const juce::File& folder, const juce::File* within)
    {
        if (folder.getFullPathName().isEmpty())
            return nullptr;

        // The outermost scope of the folder holds the read, so that one made
        // inside it (an operation within a larger one) shares it too.
        SharedFolderRead* holder = nullptr;

        // The loop keeps overwriting holder, so the last match, the outermost, wins. Paths are
        // compared as whole strings, so another spelling of the same folder does not match.
        for (auto* share = innermostShare; share != nullptr; share = share->outer)
            if (share->folder.getFullPathName() == folder.getFullPathName())
                holder = share;

        if (holder == nullptr)
            return nullptr;

        // The read happens at the first request and is kept for the scope's life, even when it is
        // empty or failed. Changes on disk after that read stay unseen until the scope ends.
        if (! holder->entries.has_value())
        {
            holder->entries.emplace();
            read (folder, &holder->entries->files, &holder->entries->folders, within);
        }

        return &*holder->entries;
    }

    FolderEntries listFolder (const juce::File& folder)
    {
        // The shared entries are returned by value, so the caller's copy never alters the cache.
        if (const auto* shared = SharedFolderRead::entriesFor (folder))
            return *shared;

        FolderEntries entries;
        read (folder, &entries.files, &entries.folders);
        return entries;
    }

    FolderEntries listFolder (const juce::File& within, const juce::File& folder)
    {
        if (const auto* shared = SharedFolderRead::entriesFor (folder, &within))
            return *shared;

        FolderEntries entries;
        read (folder, &entries.files, &entries.folders, &within);
        return entries;
    }

    juce::Array<juce::File> listSubFolders (const juce::File& within, const juce::File& folder)
    {
        if (const auto* shared = SharedFolderRead::entriesFor (folder, &within))
            return shared->folders;

        juce::Array<juce::File> folders;
        read (folder, nullptr, &folders, &within);
        return folders;
    }

    juce::Array<juce::File> listSubFolders (const juce::File& folder)
    {
        if (const auto* shared = SharedFolderRead::entriesFor (folder))
            return shared->folders;

        juce::Array<juce::File> folders;
        read (folder, nullptr, &folders);
        return folders;
    }
}
