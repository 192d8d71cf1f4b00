#include "platform/MappedMemory.h"

#include <cstdlib>
#include <utility>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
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
}
