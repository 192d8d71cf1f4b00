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
    MappedMemory::MappedMemory (size_t size) noexcept
    {
        if (size == 0)
            return;

#if defined(__unix__) || defined(__APPLE__)
        auto* mapped = ::mmap (nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

        if (mapped == MAP_FAILED)
            return;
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
