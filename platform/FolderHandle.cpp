#include "platform/FolderHandle.h"

#include "platform/DiskNames.h"

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace platform
{
    namespace
    {
#if JUCE_LINUX
        // A handle only names a folder to act in: opening one reads nothing,
        // so it is no read of the folder for anyone who watches it.
        constexpr int handleFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#elif JUCE_MAC || JUCE_BSD
        constexpr int handleFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

        // The steps from within down to item, by their paths alone: ".." and
        // "." never appear in a juce::File, so this is a plain prefix test.
        bool stepsBelow (const juce::File& within, const juce::File& item, juce::StringArray& steps)
        {
            if (within.getFullPathName().isEmpty() || item.getFullPathName().isEmpty())
                return false;

            if (item == within)
                return true;

            if (! item.isAChildOf (within))
                return false;

            steps.addTokens (item.getRelativePathFrom (within), juce::File::getSeparatorString(), {});
            steps.removeEmptyStrings();

            for (const auto& step : steps)
                if (step == "." || step == "..")
                    return false;

            return true;
        }
    }

    std::string nameOnDisk (const juce::File& item)
    {
        return bytesOf (item.getFileName());
    }

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    FolderHandle::~FolderHandle()
    {
        if (fd >= 0)
            ::close (fd);
    }

    FolderHandle& FolderHandle::operator= (FolderHandle&& other) noexcept
    {
        if (this != &other)
        {
            if (fd >= 0)
                ::close (fd);

            fd = std::exchange (other.fd, -1);
        }

        return *this;
    }

    FolderHandle FolderHandle::open (const juce::File& within, const juce::File& folder)
    {
        juce::StringArray steps;
        auto start = within;

        // An item may be named by where within really lies rather than
        // through the link within is reached by.
        if (! stepsBelow (start, folder, steps))
        {
            char buffer[PATH_MAX + 1] = {};

            if (within.getFullPathName().isEmpty() || ::realpath (pathBytesOf (within).c_str(), buffer) == nullptr)
                return {};

            start = juce::File (textOfDiskBytes (buffer, std::strlen (buffer)));

            if (start == within || ! stepsBelow (start, folder, steps))
                return {};
        }

        FolderHandle handle (::open (pathBytesOf (start).c_str(), handleFlags));
        const auto top = handle.location();

        for (const auto& step : steps)
        {
            if (! handle.isValid())
                break;

            const auto name = bytesOf (step);
            auto next = handle.child (name);

            // A link on the way is taken only where the folder it opened
            // really lies below within: decided on the folder now open, so
            // nothing swapped in after the decision can take its place.
            if (! next.isValid() && (errno == ELOOP || errno == ENOTDIR))
            {
                next = FolderHandle (::openat (handle.get(), name.c_str(), handleFlags));
                const auto reached = next.location();

                if (! next.isValid() || top.getFullPathName().isEmpty() || ! (reached == top || reached.isAChildOf (top)))
                    return {};
            }

            handle = std::move (next);
        }

        return handle;
    }

    FolderHandle FolderHandle::child (const std::string& name) const
    {
        if (fd < 0 || name.empty() || name == "." || name == ".." || name.find ('/') != std::string::npos)
            return {};

        return FolderHandle (::openat (fd, name.c_str(), handleFlags | O_NOFOLLOW));
    }

    juce::File FolderHandle::location() const
    {
        if (fd < 0)
            return {};

        char buffer[4097] = {};
#if JUCE_MAC
        if (::fcntl (fd, F_GETPATH, buffer) != 0 || buffer[0] != '/')
            return {};

        return juce::File (textOfDiskBytes (buffer, std::strlen (buffer)));
#else
        const auto link = "/proc/self/fd/" + std::to_string (fd);
        const auto length = ::readlink (link.c_str(), buffer, sizeof (buffer) - 1);

        if (length <= 0 || buffer[0] != '/')
            return {};

        return juce::File (textOfDiskBytes (buffer, (size_t) length));
#endif
    }
#else
    FolderHandle::~FolderHandle() = default;

    FolderHandle& FolderHandle::operator= (FolderHandle&& other) noexcept
    {
        fd = std::exchange (other.fd, -1);
        return *this;
    }

    FolderHandle FolderHandle::open (const juce::File&, const juce::File&) { return {}; }
    FolderHandle FolderHandle::child (const std::string&) const { return {}; }
    juce::File FolderHandle::location() const { return {}; }
#endif

    ItemInFolder ItemInFolder::locate (const juce::File& within, const juce::File& item)
    {
        if (item == within || item.getFullPathName().isEmpty() || item.getParentDirectory() == item)
            return {};

        ItemInFolder located;
        located.folder = FolderHandle::open (within, item.getParentDirectory());
        located.name = nameOnDisk (item);
        return located;
    }
}
