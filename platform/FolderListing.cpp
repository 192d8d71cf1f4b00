#include "platform/FolderListing.h"

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
#include <dirent.h>
#include <sys/stat.h>

#include <string>

namespace
{
    void read (const juce::File& folder, juce::Array<juce::File>* files, juce::Array<juce::File>* folders)
    {
        const auto path = folder.getFullPathName();

        if (path.isEmpty())
            return;

        auto* directory = opendir (path.toRawUTF8());

        if (directory == nullptr)
            return;

        // The child's path is the folder's (already a clean absolute path) and
        // a plain name: what getChildFile would make of it, without parsing
        // the whole path again for every entry of a large folder.
        std::string buffer (path.toRawUTF8());

        if (buffer.empty() || buffer.back() != '/')
            buffer += '/';

        const auto prefixLength = buffer.size();
        const auto child = [&buffer, prefixLength] (const char* name)
        {
            buffer.resize (prefixLength);
            buffer += name;
            return juce::File::createFileWithoutCheckingPath (juce::String::fromUTF8 (buffer.data(), (int) buffer.size()));
        };

        while (auto* entry = readdir (directory))
        {
            const auto* name = entry->d_name;

            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;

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

            if (stat (file.getFullPathName().toRawUTF8(), &info) != 0)
            {
                if (files != nullptr && entry->d_type == DT_LNK)
                    files->add (file);

                continue;
            }

            auto* kind = S_ISDIR (info.st_mode) ? folders : S_ISREG (info.st_mode) ? files : nullptr;

            if (kind != nullptr)
                kind->add (file);
        }

        closedir (directory);
    }
}

#else

namespace
{
    void read (const juce::File& folder, juce::Array<juce::File>* files, juce::Array<juce::File>* folders)
    {
        if (folder.getFullPathName().isEmpty())
            return;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        {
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
        jassert (innermostShare == this);
        innermostShare = outer;
    }

    const FolderEntries* SharedFolderRead::entriesFor (const juce::File& folder)
    {
        if (folder.getFullPathName().isEmpty())
            return nullptr;

        // The outermost scope of the folder holds the read, so that one made
        // inside it (an operation within a larger one) shares it too.
        SharedFolderRead* holder = nullptr;

        for (auto* share = innermostShare; share != nullptr; share = share->outer)
            if (share->folder.getFullPathName() == folder.getFullPathName())
                holder = share;

        if (holder == nullptr)
            return nullptr;

        if (! holder->entries.has_value())
        {
            holder->entries.emplace();
            read (folder, &holder->entries->files, &holder->entries->folders);
        }

        return &*holder->entries;
    }

    FolderEntries listFolder (const juce::File& folder)
    {
        if (const auto* shared = SharedFolderRead::entriesFor (folder))
            return *shared;

        FolderEntries entries;
        read (folder, &entries.files, &entries.folders);
        return entries;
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
