#include "dsp/WideEngineKernels.h"

#if defined(__AVX512F__) && defined(TARNWELL_WIDEST_KERNELS)
#include "dsp/VectorKernels.h"

// Built for AVX-512: this source names no template but its own set's, which
// no other source instantiates, so no code of its registers can stand in for
// another source's.
namespace
{
    using Sixteen = VectorKernels<xsimd::avx512f>;
    constexpr int width = Sixteen::floatWidth;

    // A register of samples whose sines all lie within [-pi/4, pi/4] takes the
    // AVX2 form's steps lane for lane; any other register, and every tail, is
    // handed to that form itself. It takes eight at a time from the start of
    // what it is given, so a whole register of sixteen splits where it would
    // have: every sample is that form's to the bit.
    void sineStages (const float* in, float* out, int numSamples) noexcept
    {
        const auto eightWide = wideEngineKernels->sineStages;
        int i = 0;

        for (; i + width <= numSamples; i += width)
            if (! Sixteen::nearSineStages (in + i, out + i))
                eightWide (in + i, out + i, width);

        if (i < numSamples)
            eightWide (in + i, out + i, numSamples - i);
    }

    // The logarithms, powers and rough sines take the same steps lane for
    // lane on either width (xsimd fuses no step on these registers either).
    constexpr EngineKernels widestSet { Sixteen::decibels, Sixteen::gains, Sixteen::meterLevels,
                                        Sixteen::clipStages, sineStages, Sixteen::roughSineStages,
                                        EngineKernels::OneLane::gainOf };
}

const EngineKernels* const widestEngineKernels = &widestSet;
#else
const EngineKernels* const widestEngineKernels = nullptr;
#endif
