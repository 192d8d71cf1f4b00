/*
 * Counts heap allocations per thread by replacing the C allocation functions and every form of
 * operator new and delete, each of which bumps a thread-local total before forwarding to the C
 * library's own entry points. An AllocationCounter records that total when it is created or
 * restarted and reports the difference, so counters on one thread nest freely. An optional
 * per-thread observer hook is called on each counted allocation. The replacements exist only on
 * glibc or Linux builds without a sanitizer; elsewhere nothing is replaced and the total stays at
 * zero.
 */
#include "AllocationCounter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
// Sanitizers install their own allocator, so replacing malloc here would conflict with it.
#define TARNWELL_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define TARNWELL_COUNT_ALLOCATIONS 0
#endif
#endif

#ifndef TARNWELL_COUNT_ALLOCATIONS
#if defined(__GLIBC__) || defined(__linux__)
// Only here are the __libc_ entry points below assumed to exist.
#define TARNWELL_COUNT_ALLOCATIONS 1
#else
#define TARNWELL_COUNT_ALLOCATIONS 0
#endif
#endif

namespace
{
    // Plain thread-local integer in the executable: initial-exec TLS, so
    // touching it from inside malloc never allocates.
    thread_local std::int64_t allocationsOnThisThread = 0;
    // Null means no observer; set per thread through observeThisThread.
    thread_local void (*observerOnThisThread)() = nullptr;
    // Guards against re-entry while the observer runs.
    thread_local bool observing = false;

    // Called at the start of every replaced allocation function; the count rises before the
    // observer runs, so an observer's own allocations are still counted.
    [[maybe_unused]] void noteAllocation() noexcept
    {
        ++allocationsOnThisThread;

        // An observer that allocates itself is not told of its own allocations.
        if (observerOnThisThread != nullptr && ! observing)
        {
            // Set before the call so any allocation made inside the observer skips the observer
            // instead of recursing into it.
            observing = true;
            observerOnThisThread();
            observing = false;
        }
    }
}

namespace testutil
{
    AllocationCounter::AllocationCounter() noexcept : start (allocationsOnThisThread) {}

    // With start taken at 10 and the total now at 13, this returns 3; an inner counter made at 12
    // would return 1.
    std::int64_t AllocationCounter::count() const noexcept { return allocationsOnThisThread - start; }

    void AllocationCounter::restart() noexcept { start = allocationsOnThisThread; }

    // Decided at compile time: true only when the replacements below are built in.
    bool AllocationCounter::isAvailable() noexcept { return TARNWELL_COUNT_ALLOCATIONS != 0; }

    void AllocationCounter::observeThisThread (void (*onAllocation)()) noexcept { observerOnThisThread = onAllocation; }
}

#if TARNWELL_COUNT_ALLOCATIONS

// The C library's own entry points, which the replacements below forward to.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);
}

namespace
{
    // A zero size becomes 1 so operator new of zero bytes still gets a distinct, non-null block.
    void* countedMalloc (std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_malloc (size == 0 ? 1 : size);
    }

    void* countedAligned (std::size_t size, std::size_t alignment) noexcept
    {
        noteAllocation();
        // The C call takes alignment first, the reverse of this function's parameters.
        return __libc_memalign (alignment, size == 0 ? 1 : size);
    }

    void* throwingNew (std::size_t size)
    {
        if (auto* p = countedMalloc (size))
            return p;

        // Only the throwing forms of new turn a null result into std::bad_alloc; the nothrow forms
        // return null.
        throw std::bad_alloc();
    }

    void* throwingAlignedNew (std::size_t size, std::align_val_t alignment)
    {
        if (auto* p = countedAligned (size, static_cast<std::size_t> (alignment)))
            return p;

        throw std::bad_alloc();
    }
}

// JUCE's buffers allocate with malloc, the standard library with operator new:
// both are counted.
extern "C"
{
    void* malloc (std::size_t size)
    {
        noteAllocation();
        // Unlike the operator new path, the size is passed on unchanged, zero included.
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        noteAllocation();
        // Every call counts as one, whether it grows, shrinks or moves the block.
        return __libc_realloc (p, size);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        auto* p = __libc_memalign (alignment, size);

        // On failure *result is left untouched.
        if (p == nullptr)
            return 12; // ENOMEM

        *result = p;
        return 0;
    }

    void free (void* p)
    {
        // Frees are forwarded but never counted.
        __libc_free (p);
    }
}

void* operator new (std::size_t size) { return throwingNew (size); }
void* operator new[] (std::size_t size) { return throwingNew (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return countedMalloc (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return countedMalloc (size); }
void* operator new (std::size_t size, std::align_val_t a) { return throwingAlignedNew (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return throwingAlignedNew (size, a); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return countedAligned (size, static_cast<std::size_t> (a)); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return countedAligned (size, static_cast<std::size_t> (a)); }

// Every delete form ignores its size and alignment arguments and goes to the same C free,
// whichever new or C function made the block.
void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { __libc_free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { __libc_free (p); }
void operator delete (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { __libc_free (p); }

#endif
