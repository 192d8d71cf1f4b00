/*
 * Implements the watch with the kernel's syscall user dispatch: start installs a SIGSYS handler
 * and turns dispatch on with selector as the per-thread switch, and arm and disarm flip that byte.
 * While it is block, the thread's next system call traps into onSystemCall, which flips it back to
 * allow, records the call and performs it itself. All records live in file-scope arrays and
 * counters that start resets, so there is only one watch's worth of data at a time.
 */
#include "SystemCallWatch.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <execinfo.h>
#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#ifndef PR_SET_SYSCALL_USER_DISPATCH
// Fallback values for C libraries whose headers lack the syscall user dispatch names.
#define PR_SET_SYSCALL_USER_DISPATCH 59
#define PR_SYS_DISPATCH_OFF 0
#define PR_SYS_DISPATCH_ON 1
#endif

namespace
{
    constexpr char allow = 0;
    constexpr char block = 1;

    // Read by the kernel on every system call of the watched thread, hence volatile; allow lets
    // calls through, block traps them.
    volatile char selector = allow;
    // Incremented once per trap; since the handler disarms, that is once per armed stretch that
    // made any call.
    std::atomic<int> stretches { 0 };
    constexpr int maxNumbers = 64;
    long numbers[maxNumbers];
    std::atomic<int> numbersKept { 0 };

    // Where the first call of each stretch came from.
    constexpr int maxStacks = 32;
    constexpr int maxFrames = 32;
    // Room for the first 32 stretches; later stretches are counted but leave no stack.
    void* frames[maxStacks][maxFrames];
    int depths[maxStacks];

    void onSystemCall (int, siginfo_t* info, void* context)
    {
        // Everything the thread calls from here on in this stretch passes,
        // the call below and the return from this handler included.
        selector = allow;

        const auto kept = numbersKept.load();

        if (kept < maxNumbers)
        {
            // si_syscall is the number of the call the thread was about to make.
            numbers[kept] = info->si_syscall;
            numbersKept.store (kept + 1);
        }

        if (const auto stretch = stretches.fetch_add (1); stretch < maxStacks)
            depths[stretch] = backtrace (frames[stretch], maxFrames);

        const auto savedErrno = errno;
        // Reads the six x86-64 system call argument registers from the interrupted thread's
        // context.
        auto* registers = static_cast<ucontext_t*> (context)->uc_mcontext.gregs;
        const auto result = syscall (info->si_syscall, registers[REG_RDI], registers[REG_RSI], registers[REG_RDX],
                                     registers[REG_R10], registers[REG_R8], registers[REG_R9]);
        // Returns the raw kernel form in RAX, which the thread's own call site expects: a call
        // that fails with EBADF gives -1 with errno EBADF here, so RAX gets -EBADF.
        registers[REG_RAX] = result == -1 ? -errno : result;
        // Restores errno so the thread sees the value it had before the trap.
        errno = savedErrno;
    }
}

namespace hosttest
{
    bool SystemCallWatch::start()
    {
        struct sigaction action;
        std::memset (&action, 0, sizeof (action));
        action.sa_sigaction = onSystemCall;
        // SA_SIGINFO makes the kernel pass siginfo and the register context that onSystemCall
        // relies on.
        action.sa_flags = SA_SIGINFO;

        if (sigaction (SIGSYS, &action, nullptr) != 0)
            return false;

        // Loads the unwinder now rather than inside the handler.
        void* warmUp[4];
        backtrace (warmUp, 4);

        selector = allow;
        stretches.store (0);
        numbersKept.store (0);
        // The empty exempt range (offset and length zero) leaves every call of this thread to the
        // selector.
        watching = prctl (PR_SET_SYSCALL_USER_DISPATCH, PR_SYS_DISPATCH_ON, 0, 0, &selector) == 0;
        return watching;
    }

    void SystemCallWatch::stop()
    {
        selector = allow;

        if (watching)
            prctl (PR_SET_SYSCALL_USER_DISPATCH, PR_SYS_DISPATCH_OFF, 0, 0, 0);

        watching = false;
    }

    SystemCallWatch::~SystemCallWatch()
    {
        // Only resets the selector; it does not call prctl, so turning dispatch off is left to
        // stop.
        selector = allow;
    }

    void SystemCallWatch::arm() noexcept
    {
        // The signal fences keep the compiler from moving code across the selector store, so the
        // armed stretch covers exactly what lies between arm and disarm.
        std::atomic_signal_fence (std::memory_order_seq_cst);
        selector = block;
        std::atomic_signal_fence (std::memory_order_seq_cst);
    }

    void SystemCallWatch::disarm() noexcept
    {
        std::atomic_signal_fence (std::memory_order_seq_cst);
        selector = allow;
        std::atomic_signal_fence (std::memory_order_seq_cst);
    }

    int SystemCallWatch::stretchesWithCalls() const noexcept
    {
        return stretches.load();
    }

    std::vector<long> SystemCallWatch::callNumbers() const
    {
        return { numbers, numbers + numbersKept.load() };
    }
}

std::vector<std::vector<void*>> hosttest::SystemCallWatch::stacks() const
{
    std::vector<std::vector<void*>> result;

    // Capped at maxStacks because stretches past that were counted without a stack being stored.
    for (int i = 0; i < std::min (stretches.load(), maxStacks); ++i)
        result.emplace_back (frames[i], frames[i] + depths[i]);

    return result;
}
