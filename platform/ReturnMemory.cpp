#include "platform/ReturnMemory.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform
{
    void returnFreedMemory() noexcept
    {
#if defined(__GLIBC__)
        // glibc keeps freed blocks in its arenas; trimming gives the pages back.
        malloc_trim (0);
#endif
    }
}
