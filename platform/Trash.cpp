#include "platform/Trash.h"

#include "platform/FileOperations.h"
#include "platform/Locations.h"

#if JUCE_LINUX
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform
{
#if JUCE_LINUX
    namespace
    {
        // The record's Path key holds the absolute path with every byte that is
        // not plainly safe in a URL written as %XX.
        juce::String escapedPath (const juce::File& item)
        {
            juce::String escaped;

            for (auto* c = item.getFullPathName().toRawUTF8(); *c != 0; ++c)
            {
                const auto byte = (unsigned char) *c;

                if (juce::CharacterFunctions::isLetterOrDigit ((char) byte) || juce::String ("/-._~").containsChar (byte))
                    escaped << (char) byte;
                else
                    escaped << "%" << juce::String::toHexString ((int) byte).paddedLeft ('0', 2).toUpperCase();
            }

            return escaped;
        }

        juce::String trashName (const juce::File& item, int attempt)
        {
            if (attempt == 1)
                return item.getFileName();

            return item.getFileNameWithoutExtension() + " (" + juce::String (attempt) + ")" + item.getFileExtension();
        }

        // Claims a name by creating its record exclusively, so that two items
        // of one name never share a record. Returns the name, or empty.
        juce::String claimRecord (const juce::File& files, const juce::File& info, const juce::File& item)
        {
            const auto record = "[Trash Info]\nPath=" + escapedPath (item) + "\nDeletionDate="
                                + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n";

            for (int attempt = 1; attempt < 10000; ++attempt)
            {
                const auto name = trashName (item, attempt);

                if (isOccupied (files.getChildFile (name)))
                    continue;

                const auto recordFile = info.getChildFile (name + ".trashinfo");
                const int fd = ::open (recordFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, 0600);

                if (fd < 0)
                {
                    if (errno == EEXIST)
                        continue;

                    return {};
                }

                const auto bytes = record.toStdString();
                const bool written = ::write (fd, bytes.data(), bytes.size()) == (ssize_t) bytes.size();

                if (::close (fd) == 0 && written)
                    return name;

                recordFile.deleteFile();
                return {};
            }

            return {};
        }

        bool makePrivateFolder (const juce::File& folder)
        {
            if (folder.isDirectory())
                return true;

            if (! folder.createDirectory() || ! folder.isDirectory())
                return false;

            ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
            return true;
        }
    }

    juce::File trashFolder()
    {
        // On Linux the shared documents folder is the user's XDG data folder,
        // where the home Trash lives.
        return sharedDocumentsFolder().getChildFile ("Trash");
    }

    bool moveToTrash (const juce::File& item)
    {
        if (fileStepFails (FileStep::trash, item) || item.getFullPathName().isEmpty()
            || ! isOccupied (item))
            return false;

        const auto trash = trashFolder();
        const auto files = trash.getChildFile ("files");
        const auto info = trash.getChildFile ("info");

        if (! (makePrivateFolder (trash) && makePrivateFolder (files) && makePrivateFolder (info)))
            return false;

        const auto name = claimRecord (files, info, item);

        if (name.isEmpty())
            return false;

        // Only a rename on the same volume: a Trash elsewhere does not take the item.
        const auto from = item.getFullPathName().toRawUTF8();
        const auto destination = files.getChildFile (name);
        const auto to = destination.getFullPathName().toRawUTF8();

        if (::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
            return true;

        if ((errno == EINVAL || errno == ENOSYS) && ! isOccupied (destination) && std::rename (from, to) == 0)
            return true;

        info.getChildFile (name + ".trashinfo").deleteFile();
        return false;
    }
#else
    juce::File trashFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".Trash");
    }

    bool moveToTrash (const juce::File& item)
    {
        if (fileStepFails (FileStep::trash, item) || ! item.exists())
            return false;

        return item.moveToTrash() && ! item.exists();
    }
#endif

    bool trashOrDelete (const juce::File& item, bool* removedSome)
    {
        if (removedSome != nullptr)
            *removedSome = false;

        return moveToTrash (item) || deletePermanently (item, removedSome);
    }
}
