#pragma once

#include "dsp/EngineKernels.h"

namespace testsupport
{
    /** The engine's transcendental functions exactly as it computed them before
        they were vectorised (a logarithm and two powers per compressor gain,
        the C library's sines): with these active, the engine renders its
        former output bit for bit. */
    const EngineKernels& pinnedEngineKernels() noexcept;

    /** Makes a set of kernels active for as long as it lives. */
    class ScopedEngineKernels
    {
    public:
        explicit ScopedEngineKernels (const EngineKernels& kernels) noexcept
            : previous (EngineKernels::active())
        {
            EngineKernels::use (kernels);
        }

        ~ScopedEngineKernels() { EngineKernels::use (previous); }

    private:
        const EngineKernels& previous;
    };
}
