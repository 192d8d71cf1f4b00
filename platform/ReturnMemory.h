#pragma once

// Hands memory the allocator keeps after large frees back to the system, so a
// closed editor's pictures stop counting against the host's resident memory.
// Does nothing where the allocator returns freed memory by itself.
namespace platform
{
    void returnFreedMemory() noexcept;
}
