#include "platform/MappedMemory.h"

#include <cstdint>
#include <cstdlib>
#include <utility>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__linux__) && ! defined(MADV_POPULATE_WRITE)
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older systems answer EINVAL
#endif

namespace platform
{
#if defined(__linux__)
    namespace
    {
        // The system's large page where its pages are 4 KiB (x86-64, and
        // arm64 as most systems set it up); where it is another size the
        // advice below still does no harm.
        constexpr uintptr_t largePage = 2 * 1024 * 1024;

        // Only whole large pages inside a mapping can be large, so the mapping
        // starts on one and spans whole ones (its last a part unused, rather
        // than hundreds of small pages each touched apart): mapped with a
        // large page to spare, and what lies before and after the aligned
        // range given back. Null when the system refuses.
        void* mapOnLargePages (size_t& size) noexcept
        {
            const auto length = (size + largePage - 1) & ~(largePage - 1);
            const auto span = length + largePage;
            auto* mapped = ::mmap (nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

            if (mapped == MAP_FAILED)
                return nullptr;

            const auto start = (uintptr_t) mapped;
            const auto aligned = (start + largePage - 1) & ~(largePage - 1);
            const auto end = aligned + length;

            if (aligned > start)
                ::munmap (mapped, aligned - start);

            if (start + span > end)
                ::munmap (reinterpret_cast<void*> (end), start + span - end);

            // Advice only: where large pages are off the memory is as usual.
            ::madvise (reinterpret_cast<void*> (aligned), length, MADV_HUGEPAGE);
            size = length;
            return reinterpret_cast<void*> (aligned);
        }
    }
#endif

    MappedMemory::MappedMemory (size_t size, [[maybe_unused]] Pages pages) noexcept
    {
        if (size == 0)
            return;

#if defined(__unix__) || defined(__APPLE__)
        void* mapped = nullptr;

#if defined(__linux__)
        if (pages == Pages::large && size >= largePage)
            mapped = mapOnLargePages (size);
#endif

        if (mapped == nullptr)
        {
            mapped = ::mmap (nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

            if (mapped == MAP_FAILED)
                return;
        }
#else
        auto* mapped = std::calloc (size, 1);

        if (mapped == nullptr)
            return;
#endif

        address = mapped;
        bytes = size;
    }

    MappedMemory::~MappedMemory() { release(); }

    MappedMemory::MappedMemory (MappedMemory&& other) noexcept
        : address (std::exchange (other.address, nullptr)),
          bytes (std::exchange (other.bytes, 0))
    {
    }

    MappedMemory& MappedMemory::operator= (MappedMemory&& other) noexcept
    {
        if (this != &other)
        {
            release();
            address = std::exchange (other.address, nullptr);
            bytes = std::exchange (other.bytes, 0);
        }

        return *this;
    }

    void MappedMemory::release() noexcept
    {
        if (address == nullptr)
            return;

#if defined(__unix__) || defined(__APPLE__)
        ::munmap (address, bytes);
#else
        std::free (address);
#endif
        address = nullptr;
        bytes = 0;
    }

    bool MappedMemory::populate (const void* from, size_t length) noexcept
    {
#if defined(__linux__)
        if (from == nullptr || length == 0)
            return true;

        // Whole pages: the range's first page begins before it.
        const auto page = (uintptr_t)::sysconf (_SC_PAGESIZE);
        const auto start = (uintptr_t) from & ~(page - 1);
        const auto end = (uintptr_t) from + length;
        return ::madvise (reinterpret_cast<void*> (start), end - start, MADV_POPULATE_WRITE) == 0;
#else
        (void) from;
        (void) length;
        return false;
#endif
    }
}
