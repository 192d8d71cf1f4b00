/*
 * Publishes the AVX2 kernel set when this source is compiled for AVX2, otherwise null.
 */
#include "dsp/WideEngineKernels.h"

#if defined(__AVX2__)
#include "dsp/VectorKernels.h"

const EngineKernels* const wideEngineKernels = &VectorKernels<xsimd::avx2>::set;
#else
const EngineKernels* const wideEngineKernels = nullptr;
#endif
