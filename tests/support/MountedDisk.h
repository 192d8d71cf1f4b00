#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstring>
#include <string>

#include <sys/mount.h>
#include <unistd.h>

namespace testenv
{
    /** A second file system mounted at a folder of the test's own while it
        lives: tmpfs, or a loop-mounted ext4 image where the test needs what
        tmpfs lacks. Mounting takes root (CI runs as root); without it, reason
        says why and the test skips. */
    struct MountedDisk
    {
        enum class Kind
        {
            tmpfs,
            ext4
        };

        explicit MountedDisk (const juce::File& at, Kind kind = Kind::tmpfs) : point (at)
        {
            point.deleteRecursively();
            point.createDirectory();

            if (::geteuid() != 0)
            {
                reason = "mounting a second file system takes root";
                return;
            }

            if (kind == Kind::tmpfs)
            {
                if (::mount ("tarnwell-test", point.getFullPathName().toRawUTF8(), "tmpfs", 0, "size=64m,mode=0755") == 0)
                    mounted = true;
                else
                    reason = "tmpfs could not be mounted: " + juce::String (std::strerror (errno));

                return;
            }

            image = point.getSiblingFile (point.getFileName() + ".img");
            const auto run = [] (const juce::String& command) { return std::system (command.toRawUTF8()) == 0; };

            if (! run ("truncate -s 16M " + image.getFullPathName().quoted() + " && mkfs.ext4 -q -F "
                       + image.getFullPathName().quoted() + " >/dev/null 2>&1"))
                reason = "no ext4 image could be made (mkfs.ext4 missing?)";
            else if (! run ("mount -o loop " + image.getFullPathName().quoted() + " " + point.getFullPathName().quoted()
                            + " >/dev/null 2>&1"))
                reason = "the ext4 image could not be loop-mounted";
            else
                mounted = true;
        }

        ~MountedDisk()
        {
            if (mounted)
                ::umount2 (point.getFullPathName().toRawUTF8(), MNT_DETACH);

            if (image != juce::File())
                image.deleteFile();
        }

        const juce::File point;
        juce::File image;
        bool mounted = false;
        juce::String reason;

        MountedDisk (const MountedDisk&) = delete;
        MountedDisk& operator= (const MountedDisk&) = delete;
    };
}

/** Skips the test, printing why, when the disk could not be mounted. */
#define SKIP_UNLESS_MOUNTED(disk)                                   \
    if (! (disk).mounted)                                           \
    {                                                               \
        std::cout << "[  SKIPPED ] " << (disk).reason << std::endl; \
        GTEST_SKIP() << (disk).reason;                              \
    }
