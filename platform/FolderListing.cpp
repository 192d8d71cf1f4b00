#include "platform/FolderListing.h"

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
#include <dirent.h>
#include <sys/stat.h>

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

        while (auto* entry = readdir (directory))
        {
            const auto* name = entry->d_name;

            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;

            if (entry->d_type == DT_DIR)
            {
                if (folders != nullptr)
                    folders->add (folder.getChildFile (juce::String::fromUTF8 (name)));

                continue;
            }

            if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
            {
                if (files != nullptr)
                    files->add (folder.getChildFile (juce::String::fromUTF8 (name)));

                continue;
            }

            const auto child = folder.getChildFile (juce::String::fromUTF8 (name));
            struct stat info = {};
            auto* kind = stat (child.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode) ? folders : files;

            if (kind != nullptr)
                kind->add (child);
        }

        closedir (directory);
    }
}

namespace platform
{
    FolderEntries listFolder (const juce::File& folder)
    {
        FolderEntries entries;
        read (folder, &entries.files, &entries.folders);
        return entries;
    }

    juce::Array<juce::File> listSubFolders (const juce::File& folder)
    {
        juce::Array<juce::File> folders;
        read (folder, nullptr, &folders);
        return folders;
    }
}

#else

namespace platform
{
    FolderEntries listFolder (const juce::File& folder)
    {
        FolderEntries entries;

        if (folder.getFullPathName().isEmpty())
            return entries;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            (entry.isDirectory() ? entries.folders : entries.files).add (entry.getFile());

        return entries;
    }

    juce::Array<juce::File> listSubFolders (const juce::File& folder)
    {
        return listFolder (folder).folders;
    }
}

#endif
