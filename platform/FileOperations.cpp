#include "platform/FileOperations.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#if JUCE_LINUX || JUCE_BSD
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace platform
{
    namespace
    {
        FileFaultFunction& faultFunction()
        {
            static FileFaultFunction function;
            return function;
        }

        fs::path pathOf (const juce::File& file)
        {
            return fs::u8path (file.getFullPathName().toStdString());
        }

        // Hidden, so that a listing never shows a half-written file.
        juce::File hiddenSibling (const juce::File& file, const char* purpose)
        {
            juce::Random random;

            for (;;)
            {
                const auto candidate = file.getSiblingFile ("." + file.getFileName() + "." + purpose + "-"
                                                            + juce::String::toHexString (random.nextInt()));

                if (! isOccupied (candidate))
                    return candidate;
            }
        }

        bool renameWithoutReplacing (const juce::File& source, const juce::File& destination)
        {
            const auto from = source.getFullPathName().toRawUTF8();
            const auto to = destination.getFullPathName().toRawUTF8();

            if (fileStepFails (FileStep::rename, source))
            {
                errno = EACCES;
                return false;
            }

#if JUCE_LINUX
            if (renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
                return true;

            // Some file systems cannot refuse atomically; the check below is the next best thing.
            if (errno != EINVAL && errno != ENOSYS)
                return false;
#endif

            if (isOccupied (destination))
            {
                errno = EEXIST;
                return false;
            }

            return std::rename (from, to) == 0;
        }

        bool copyItem (const fs::path& source, const fs::path& destination)
        {
            std::error_code error;
            const auto status = fs::symlink_status (source, error);

            if (error)
                return false;

            if (fs::is_symlink (status))
            {
                const auto target = fs::read_symlink (source, error);

                if (! error)
                    fs::create_symlink (target, destination, error);

                return ! error;
            }

            if (fs::is_directory (status))
            {
                if (! fs::create_directory (destination, error))
                    return false;

                for (fs::directory_iterator it (source, error), end; ! error && it != end; it.increment (error))
                    if (! copyItem (it->path(), destination / it->path().filename()))
                        return false;

                return ! error;
            }

            return fs::copy_file (source, destination, fs::copy_options::none, error) && ! error;
        }

        bool removeAll (const juce::File& item)
        {
            std::error_code error;
            fs::remove_all (pathOf (item), error);
            return ! error && ! isOccupied (item);
        }

        // Deepest entries first, one at a time, stopping at the first that will
        // not go: what is left is whole folders' worth of untouched files.
        bool removeEntries (const fs::path& path, bool& removedSome)
        {
            std::error_code error;
            const auto status = fs::symlink_status (path, error);

            if (status.type() == fs::file_type::not_found)
                return true;

            if (error)
                return false;

            if (fs::is_directory (status))
            {
                std::vector<fs::path> children;

                for (fs::directory_iterator it (path, error), end; ! error && it != end; it.increment (error))
                    children.push_back (it->path());

                if (error)
                    return false;

                for (const auto& child : children)
                    if (! removeEntries (child, removedSome))
                        return false;
            }

            if (fileStepFails (FileStep::remove, juce::File (juce::CharPointer_UTF8 (path.u8string().c_str()))))
                return false;

            if (! fs::remove (path, error) || error)
                return false;

            removedSome = true;
            return true;
        }

        // Removing an entry takes write access to the folder holding it; a
        // folder is only left once everything in it is gone.
        bool everythingRemovable (const fs::path& path)
        {
#if JUCE_LINUX || JUCE_BSD
            if (::access (path.parent_path().c_str(), W_OK | X_OK) != 0)
                return false;

            std::error_code error;

            if (! fs::is_directory (fs::symlink_status (path, error)) || error)
                return ! error;

            if (::access (path.c_str(), R_OK | W_OK | X_OK) != 0)
                return false;

            for (fs::directory_iterator it (path, error), end; ! error && it != end; it.increment (error))
                if (fs::is_directory (it->symlink_status (error)) && ! everythingRemovable (it->path()))
                    return false;

            return ! error;
#else
            juce::ignoreUnused (path);
            return true;
#endif
        }
    }

    bool fileStepFails (FileStep step, const juce::File& item)
    {
        const auto& function = faultFunction();
        return function && function (step, item);
    }

    void setFileFaultForTesting (FileFaultFunction function)
    {
        faultFunction() = std::move (function);
    }

    bool isOccupied (const juce::File& path)
    {
        std::error_code error;
        return fs::symlink_status (pathOf (path), error).type() != fs::file_type::not_found && ! error;
    }

    bool isSameItem (const juce::File& a, const juce::File& b)
    {
        std::error_code error;
        const bool same = fs::equivalent (pathOf (a), pathOf (b), error);
        return same && ! error;
    }

    bool writeFileSafely (const juce::File& file, const juce::MemoryBlock& data, bool replaceExisting)
    {
        if (fileStepFails (FileStep::write, file) || data.isEmpty() || file.getFullPathName().isEmpty()
            || file.isDirectory() || ! file.getParentDirectory().isDirectory())
            return false;

        if (! replaceExisting && isOccupied (file))
            return false;

        const auto temporary = hiddenSibling (file, "saving");
        bool written = false;

        {
            juce::FileOutputStream out (temporary);

            if (out.openedOk())
            {
                written = out.write (data.getData(), data.getSize());
                out.flush();
                written = written && out.getStatus().wasOk();
            }
        }

        if (written)
        {
            const auto target = file.getFullPathName().toRawUTF8();
            written = replaceExisting ? ! fileStepFails (FileStep::rename, temporary)
                                            && std::rename (temporary.getFullPathName().toRawUTF8(), target) == 0
                                      : renameWithoutReplacing (temporary, file);
        }

        if (! written)
            temporary.deleteFile();

        return written;
    }

    bool moveWithoutReplacing (const juce::File& source, const juce::File& destination)
    {
        return moveItem (source, destination) == MoveResult::moved;
    }

    MoveResult moveItem (const juce::File& source, const juce::File& destination)
    {
        if (fileStepFails (FileStep::move, source) || ! isOccupied (source) || destination.getFullPathName().isEmpty())
            return MoveResult::failed;

        if (isOccupied (destination))
        {
            if (! isSameItem (source, destination) || source.getFullPathName() == destination.getFullPathName())
                return MoveResult::failed;

            // Only the letter case changes on a volume that ignores it: go round
            // a hidden name, since the destination "exists" as the item itself.
            const auto between = hiddenSibling (source, "renaming");

            if (! renameWithoutReplacing (source, between))
                return MoveResult::failed;

            if (renameWithoutReplacing (between, destination))
                return MoveResult::moved;

            renameWithoutReplacing (between, source);
            return MoveResult::failed;
        }

        if (fileStepFails (FileStep::crossVolume, source))
            errno = EXDEV;
        else if (renameWithoutReplacing (source, destination))
            return MoveResult::moved;

        if (errno != EXDEV)
            return MoveResult::failed;

        if (! everythingRemovable (pathOf (source)) || ! copyWithoutReplacing (source, destination))
            return MoveResult::failed;

        bool removedSome = false;

        if (removeEntries (pathOf (source), removedSome))
            return MoveResult::moved;

        // Once any of the original is gone the copy is the only whole one: it
        // stays, and so does the rest of the original.
        if (removedSome)
            return MoveResult::keptInBoth;

        removeAll (destination);
        return MoveResult::failed;
    }

    bool copyWithoutReplacing (const juce::File& source, const juce::File& destination)
    {
        if (fileStepFails (FileStep::copy, source) || ! isOccupied (source) || destination.getFullPathName().isEmpty()
            || isOccupied (destination) || ! destination.getParentDirectory().isDirectory())
            return false;

        const auto temporary = hiddenSibling (destination, "copying");

        if (copyItem (pathOf (source), pathOf (temporary)) && renameWithoutReplacing (temporary, destination))
            return true;

        removeAll (temporary);
        return false;
    }

    bool copyFileContent (const juce::File& source, const juce::File& destination)
    {
        if (fileStepFails (FileStep::copy, source) || destination.getFullPathName().isEmpty()
            || isOccupied (destination) || ! destination.getParentDirectory().isDirectory())
            return false;

        std::error_code error;
        auto from = pathOf (source);

        if (fs::is_symlink (fs::symlink_status (from, error)))
        {
            const auto target = fs::read_symlink (from, error);

            if (error)
                return false;

            from = target.is_absolute() ? target : from.parent_path() / target;
        }

        if (! fs::is_regular_file (fs::symlink_status (from, error)) || error)
            return false;

        const auto temporary = hiddenSibling (destination, "copying");

        if (fs::copy_file (from, pathOf (temporary), fs::copy_options::none, error) && ! error
            && renameWithoutReplacing (temporary, destination))
            return true;

        removeAll (temporary);
        return false;
    }

    bool deletePermanently (const juce::File& item, bool* removedSome)
    {
        bool removed = false;
        const bool deleted = item.getFullPathName().isNotEmpty() && removeEntries (pathOf (item), removed)
                             && ! isOccupied (item);

        if (removedSome != nullptr)
            *removedSome = removed && ! deleted;

        return deleted;
    }
}
