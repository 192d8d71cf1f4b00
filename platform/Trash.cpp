#include "platform/Trash.h"

#include "platform/DiskNames.h"
#include "platform/DiskSteps.h"
#include "platform/FileOperations.h"
#include "platform/FolderHandle.h"
#include "platform/Locations.h"

#if JUCE_LINUX
#include <cerrno>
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

            for (const auto c : pathBytesOf (item))
            {
                const auto byte = (unsigned char) c;

                if (juce::CharacterFunctions::isLetterOrDigit ((char) byte) || juce::String ("/-._~").containsChar (byte))
                    escaped << (char) byte;
                else
                    escaped << "%" << juce::String::toHexString ((int) byte).paddedLeft ('0', 2).toUpperCase();
            }

            return escaped;
        }

        // At most maxBytes of UTF-8, never cutting a character in two.
        std::string cutToBytes (const std::string& text, size_t maxBytes)
        {
            if (text.size() <= maxBytes)
                return text;

            // A character cut in two goes whole; bytes that are no text are
            // cut where they stand (a run of stray continuation bytes must
            // not take the whole name with it).
            auto end = maxBytes;

            for (auto p = end; p > 0 && end - p < 3;)
            {
                const auto byte = (unsigned char) text[--p];

                if ((byte & 0xc0) == 0x80)
                    continue;

                const size_t length = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3
                                                     : byte >= 0xc0   ? 2
                                                                      : 1;

                if (p + length > end)
                    end = p;

                break;
            }

            return text.substr (0, end);
        }

        // The item's name, then "name (2).ext", ...; each cut so that the
        // name and its record's name both fit the file system.
        std::string trashName (const std::string& name, int attempt, size_t maxBytes)
        {
            const auto dot = name.find_last_of ('.');
            const auto stem = dot == std::string::npos || dot == 0 ? name : name.substr (0, dot);
            const auto extension = stem.size() == name.size() ? std::string() : name.substr (dot);
            const auto suffix = attempt == 1 ? std::string() : " (" + std::to_string (attempt) + ")";

            if (name.size() + suffix.size() <= maxBytes)
                return stem + suffix + extension;

            const auto keptExtension = extension.size() + suffix.size() < maxBytes / 2 ? extension : std::string();
            return cutToBytes (stem, maxBytes - suffix.size() - keptExtension.size()) + suffix + keptExtension;
        }

        FolderHandle privateFolder (const FolderHandle& parent, const std::string& name)
        {
            if (::mkdirat (parent.get(), name.c_str(), 0700) != 0 && errno != EEXIST)
                return {};

            auto folder = parent.child (name);
            struct stat info = {};

            if (! folder.isValid() || ::fstat (folder.get(), &info) != 0 || info.st_uid != ::geteuid())
                return {};

            return folder;
        }

        FolderHandle homeTrash()
        {
            const auto trash = trashFolder();
            const auto data = trash.getParentDirectory();

            if (! data.isDirectory() && ! data.createDirectory())
                return {};

            return privateFolder (FolderHandle (::open (pathBytesOf (data).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
                                  bytesOf (trash.getFileName()));
        }

        // The device the home Trash lives on: that of the nearest folder of it that exists.
        bool homeTrashDevice (dev_t& device)
        {
            for (auto folder = trashFolder(); folder.getFullPathName().isNotEmpty(); folder = folder.getParentDirectory())
            {
                struct stat info = {};

                if (::stat (pathBytesOf (folder).c_str(), &info) == 0)
                {
                    device = info.st_dev;
                    return true;
                }

                if (folder.getParentDirectory() == folder)
                    break;
            }

            return false;
        }

        // The top folder of the file system a folder lies on: the last folder
        // upwards still on its device. None when the folder itself is not on
        // that device: a Trash made there would be on another disk.
        juce::File topFolderOf (const juce::File& folder, dev_t device)
        {
            struct stat own = {};

            if (::stat (pathBytesOf (folder).c_str(), &own) != 0 || own.st_dev != device)
                return {};

            auto top = folder;

            while (top.getParentDirectory() != top)
            {
                struct stat info = {};

                if (::stat (pathBytesOf (top.getParentDirectory()).c_str(), &info) != 0 || info.st_dev != device)
                    break;

                top = top.getParentDirectory();
            }

            return top;
        }

        FolderHandle topTrash (const juce::File& topFolder)
        {
            if (topFolder.getFullPathName().isEmpty())
                return {};

            const FolderHandle top (::open (pathBytesOf (topFolder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));

            if (! top.isValid())
                return {};

            const auto uid = std::to_string (::geteuid());
            struct stat shared = {};

            // The shared .Trash serves only when an administrator made it a real
            // sticky folder: no user can then take away another's.
            if (disk::statAt (top.get(), ".Trash", shared) && S_ISDIR (shared.st_mode) && (shared.st_mode & S_ISVTX) != 0)
            {
                const auto sharedFolder = top.child (".Trash");

                if (sharedFolder.isValid())
                    if (auto own = privateFolder (sharedFolder, uid); own.isValid())
                        return own;
            }

            return privateFolder (top, ".Trash-" + uid);
        }

        // Claims a name by creating its record exclusively, so that two items
        // of one name never share a record. Returns the name, or empty.
        std::string claimRecord (const FolderHandle& files, const FolderHandle& info, const std::string& itemName,
                                 const juce::File& original)
        {
            const auto record = ("[Trash Info]\nPath=" + escapedPath (original) + "\nDeletionDate="
                                 + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n")
                                    .toStdString();
            const std::string recordExtension (".trashinfo");
            const auto longest = ::fpathconf (info.get(), _PC_NAME_MAX);
            const auto maxBytes = (size_t) (longest > 0 ? std::min<long> (longest, 255) : 255) - recordExtension.size();

            for (int attempt = 1; attempt < 10000; ++attempt)
            {
                const auto name = trashName (itemName, attempt, maxBytes);
                struct stat occupant = {};

                if (disk::statAt (files.get(), name, occupant))
                    continue;

                const auto recordName = name + recordExtension;
                const int fd = ::openat (info.get(), recordName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);

                if (fd < 0)
                {
                    if (errno == EEXIST)
                        continue;

                    return {};
                }

                const bool written = disk::writeAll (fd, record.data(), record.size()) && ::fsync (fd) == 0;

                if (::close (fd) == 0 && written)
                    return name;

                ::unlinkat (info.get(), recordName.c_str(), 0);
                return {};
            }

            return {};
        }

        bool trashAt (const ItemInFolder& at, const juce::File& item)
        {
            struct stat itemInfo = {};

            if (fileStepFails (FileStep::trash, item) || ! at.isValid() || ! disk::statAt (at.folder.get(), at.name, itemInfo))
                return false;

            // A folder that is, or holds, another file system's root is not
            // moved: the rename would carry that disk along, and emptying the
            // Trash would then erase it.
            if (S_ISDIR (itemInfo.st_mode))
            {
                juce::Array<juce::File> mounts;
                disk::findMountPoints (at.folder.get(), at.name, item, mounts);

                if (! mounts.isEmpty())
                    return false;
            }

            // Where the item really lies, whatever link its folder was reached through.
            const auto folderLocation = at.folder.location();

            if (folderLocation.getFullPathName().isEmpty())
                return false;

            dev_t homeDevice = {};
            const bool onHomeDisk = homeTrashDevice (homeDevice) && homeDevice == itemInfo.st_dev;
            const auto trash = onHomeDisk ? homeTrash() : topTrash (topFolderOf (folderLocation, itemInfo.st_dev));

            if (! trash.isValid())
                return false;

            const auto files = privateFolder (trash, "files");
            const auto info = privateFolder (trash, "info");

            if (! files.isValid() || ! info.isValid())
                return false;

            const auto original = childOfDiskName (folderLocation, at.name);
            const auto name = claimRecord (files, info, at.name, original);

            if (name.empty())
                return false;

            if (disk::renameWithoutReplacing (at.folder.get(), at.name, files.get(), name, juce::File()))
            {
                disk::sync (at.folder.get());
                disk::sync (files.get());
                return true;
            }

            ::unlinkat (info.get(), (name + ".trashinfo").c_str(), 0);
            return false;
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
        if (item.getFullPathName().isEmpty())
            return false;

        return trashAt (ItemInFolder::locate (item.getParentDirectory(), item), item);
    }

    bool moveToTrash (const juce::File& within, const juce::File& item)
    {
        return trashAt (ItemInFolder::locate (within, item), item);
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

    bool moveToTrash (const juce::File& within, const juce::File& item)
    {
        return item.isAChildOf (within) && moveToTrash (item);
    }
#endif

    juce::Array<juce::File> mountPointsIn (const juce::File& within, const juce::File& item)
    {
        juce::Array<juce::File> mounts;
#if JUCE_LINUX
        const auto at = ItemInFolder::locate (within, item);

        if (at.isValid())
            disk::findMountPoints (at.folder.get(), at.name, item, mounts);
#else
        juce::ignoreUnused (within, item);
#endif
        return mounts;
    }

    bool trashOrDelete (const juce::File& item, bool* removedSome)
    {
        if (removedSome != nullptr)
            *removedSome = false;

        return moveToTrash (item) || deletePermanently (item, removedSome);
    }
}
