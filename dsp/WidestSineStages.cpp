#include "dsp/WidestSineStages.h"

#if defined(__AVX512F__) && defined(TARNWELL_WIDEST_KERNELS)
#include "dsp/VectorKernels.h"
#include "dsp/WideEngineKernels.h"

// Built for AVX-512: this source names no template but its own set's, which
// no other source instantiates, so no code of its registers can stand in for
// another source's.
namespace
{
    using Sixteen = VectorKernels<xsimd::avx512f>;
    constexpr int width = Sixteen::floatWidth;
}

void widestSineStages (const float* in, float* out, int numSamples) noexcept
{
    // The AVX2 form takes eight at a time from the start of what it is given,
    // so handing it a whole register of sixteen splits it where it would have.
    const auto eightWide = wideEngineKernels->sineStages;
    int i = 0;

    for (; i + width <= numSamples; i += width)
        if (! Sixteen::nearSineStages (in + i, out + i))
            eightWide (in + i, out + i, width);

    if (i < numSamples)
        eightWide (in + i, out + i, numSamples - i);
}

void widestRoughSineStages (const float* in, float* out, int numSamples) noexcept
{
    const auto whole = numSamples - numSamples % width;

    if (whole > 0)
        Sixteen::roughSineStages (in, out, whole);

    if (whole < numSamples)
        wideEngineKernels->roughSineStages (in + whole, out + whole, numSamples - whole);
}
#endif
