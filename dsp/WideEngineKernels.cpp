#include "dsp/WideEngineKernels.h"

#if defined(__AVX2__)
#include "dsp/VectorKernels.h"

const EngineKernels* const wideEngineKernels = &VectorKernels<xsimd::avx2>::set;

#if defined(TARNWELL_WIDEST_KERNELS)
#include "dsp/WidestSineStages.h"

namespace
{
    using Eight = VectorKernels<xsimd::avx2>;

    // The sines are most of the kernels' time; the others stay eight wide.
    constexpr EngineKernels widestSet { Eight::decibels, Eight::gains, Eight::meterLevels,
                                        Eight::clipStages, widestSineStages, widestRoughSineStages };
}

const EngineKernels* const widestEngineKernels = &widestSet;
#else
const EngineKernels* const widestEngineKernels = nullptr;
#endif
#else
const EngineKernels* const wideEngineKernels = nullptr;
const EngineKernels* const widestEngineKernels = nullptr;
#endif
