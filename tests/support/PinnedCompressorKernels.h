#pragma once

#include "dsp/CompressorKernels.h"

namespace testsupport
{
    /** The compressor's conversions exactly as the engine computed them before
        they were vectorised (a logarithm and two powers per gain): with these
        active, the engine renders its former output bit for bit. */
    const CompressorKernels& pinnedCompressorKernels() noexcept;

    /** Makes a set of kernels active for as long as it lives. */
    class ScopedCompressorKernels
    {
    public:
        explicit ScopedCompressorKernels (const CompressorKernels& kernels) noexcept
            : previous (CompressorKernels::active())
        {
            CompressorKernels::use (kernels);
        }

        ~ScopedCompressorKernels() { CompressorKernels::use (previous); }

    private:
        const CompressorKernels& previous;
    };
}
