#pragma once

#include <cstdint>

namespace testutil
{
    /** Counts the heap allocations (operator new in every form, malloc, calloc,
        realloc, aligned allocations) made on the calling thread while it is alive.

        Counters nest: each one sees only what happened since it was created.
        Under a sanitizer the sanitizer owns the allocator, so nothing is
        counted and isAvailable() says so; tests skip themselves then.
    */
    class AllocationCounter
    {
    public:
        AllocationCounter() noexcept;

        /** Allocations on this thread since construction (or the last restart). */
        std::int64_t count() const noexcept;

        /** Forgets what was counted so far. */
        void restart() noexcept;

        static bool isAvailable() noexcept;

        /** Calls onAllocation (or nobody, given nullptr) on every allocation
            counted on this thread from now on, to find where they come from. */
        static void observeThisThread (void (*onAllocation)()) noexcept;

    private:
        std::int64_t start = 0;
    };
}
