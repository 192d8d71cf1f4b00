#include "platform/FileOperations.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#if JUCE_LINUX || JUCE_BSD
#include <fcntl.h>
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
            written = replaceExisting ? std::rename (temporary.getFullPathName().toRawUTF8(), target) == 0
                                      : renameWithoutReplacing (temporary, file);
        }

        if (! written)
            temporary.deleteFile();

        return written;
    }

    bool moveWithoutReplacing (const juce::File& source, const juce::File& destination)
    {
        if (fileStepFails (FileStep::move, source) || ! isOccupied (source) || destination.getFullPathName().isEmpty())
            return false;

        if (isOccupied (destination))
        {
            if (! isSameItem (source, destination) || source.getFullPathName() == destination.getFullPathName())
                return false;

            // Only the letter case changes on a volume that ignores it: go round
            // a hidden name, since the destination "exists" as the item itself.
            const auto between = hiddenSibling (source, "renaming");

            if (! renameWithoutReplacing (source, between))
                return false;

            if (renameWithoutReplacing (between, destination))
                return true;

            renameWithoutReplacing (between, source);
            return false;
        }

        if (renameWithoutReplacing (source, destination))
            return true;

        if (errno != EXDEV)
            return false;

        if (! copyWithoutReplacing (source, destination))
            return false;

        if (removeAll (source))
            return true;

        // The original could not go: keep it and take the copy back, so the
        // item exists once and the move reports its failure.
        removeAll (destination);
        return false;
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

    bool deletePermanently (const juce::File& item)
    {
        if (fileStepFails (FileStep::remove, item) || item.getFullPathName().isEmpty())
            return false;

        return removeAll (item);
    }
}
