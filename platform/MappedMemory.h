#pragma once

#include <cstddef>

namespace platform
{
    /** Memory mapped from the system for one owner and unmapped when it goes:
        its pages go back to the system at once, whatever the allocator's
        settings. A large block freed through the allocator raises glibc's
        threshold for mapping blocks of their own, so later pictures of a few
        megabytes made on a worker end up in that thread's arena, whose free
        end no trim gives back. Fresh pages read as zero and cost nothing
        until touched. */
    class MappedMemory
    {
    public:
        /** Memory written whole soon after it is mapped (a picture painted
            at once) may take the system's large pages where it offers them:
            on a virtual machine every page first touched costs microseconds,
            and a large page is one touch for hundreds. Memory written here and
            there should not: a large page has its memory all at once. */
        enum class Pages
        {
            small,
            large
        };

        MappedMemory() noexcept = default;

        /** Empty (no data) when the system refuses the mapping or for no bytes. */
        explicit MappedMemory (size_t bytes, Pages pages = Pages::small) noexcept;
        ~MappedMemory();

        MappedMemory (MappedMemory&&) noexcept;
        MappedMemory& operator= (MappedMemory&&) noexcept;
        MappedMemory (const MappedMemory&) = delete;
        MappedMemory& operator= (const MappedMemory&) = delete;

        void* data() const noexcept { return address; }

        /** The bytes mapped: those asked for, or whole large pages of them. */
        size_t size() const noexcept { return bytes; }

        /** Has the system give the pages of a range of memory mapped for
            writing their memory now, leaving what they hold as it is (another
            thread may be writing to them meanwhile). On a virtual machine a
            page first touched costs microseconds: a worker can pay that ahead
            of a paint. False where the system cannot; the pages are then
            given their memory when first touched, as ever. */
        static bool populate (const void* from, size_t length) noexcept;

    private:
        void release() noexcept;

        void* address = nullptr;
        size_t bytes = 0;
    };
}
