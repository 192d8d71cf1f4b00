#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace platform
{
    /** An open folder that disk operations act relative to. A folder reached
        through one cannot be redirected afterwards: swapping a folder on the way
        for a link changes nothing for a handle already open, and a link met
        while opening one below a starting folder is refused. POSIX systems
        only; elsewhere every handle is invalid. */
    class FolderHandle
    {
    public:
        FolderHandle() = default;
        explicit FolderHandle (int descriptor) : fd (descriptor) {}
        ~FolderHandle();

        FolderHandle (FolderHandle&& other) noexcept : fd (std::exchange (other.fd, -1)) {}
        FolderHandle& operator= (FolderHandle&& other) noexcept;

        bool isValid() const { return fd >= 0; }
        int get() const { return fd; }

        /** Opens within itself (a link there is followed: it is where the user
            chose to keep things), then every step from it down to folder. A link
            on the way counts only when the folder it opened really lies inside
            within. Invalid when folder does not lie below within by its path,
            or when a step is missing, not a folder or leads out. */
        static FolderHandle open (const juce::File& within, const juce::File& folder);

        /** Opens the folder called name in this one, refusing a link. */
        FolderHandle child (const std::string& name) const;

        /** Where this folder really lies now, whatever it was reached through. */
        juce::File location() const;

    private:
        int fd = -1;

        JUCE_DECLARE_NON_COPYABLE (FolderHandle)
    };

    /** An item named in an open folder: what an operation acts on. */
    struct ItemInFolder
    {
        FolderHandle folder;
        std::string name;

        bool isValid() const { return folder.isValid() && ! name.empty(); }

        /** Opens the folder holding item the way FolderHandle::open does; the
            item itself is never followed. Invalid for within itself or anything
            not below it. */
        static ItemInFolder locate (const juce::File& within, const juce::File& item);
    };

    /** The item's name as the disk stores it. */
    std::string nameOnDisk (const juce::File& item);
}
