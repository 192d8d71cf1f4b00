#pragma once

#include <vector>

namespace hosttest
{
    /** Notices system calls made by one thread while armed, through the
        kernel's syscall user dispatch: an armed thread's system call raises a
        signal, whose handler records its number, disarms and makes the call in
        its place, so the thread goes on as before. The first call of each armed
        stretch is recorded; that is enough to tell a stretch that made none. */
    class SystemCallWatch
    {
    public:
        /** Watches the calling thread from now on; false when the kernel cannot. */
        bool start();

        /** Stops watching the calling thread. */
        void stop();

        void arm() noexcept;
        void disarm() noexcept;

        /** Stretches that made a system call, and the number of the first call of each. */
        int stretchesWithCalls() const noexcept;
        std::vector<long> callNumbers() const;

        /** The call stack of the first call of each stretch (the first 32). */
        std::vector<std::vector<void*>> stacks() const;

        ~SystemCallWatch();

    private:
        bool watching = false;
    };
}
