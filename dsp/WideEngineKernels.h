#pragma once

#include "dsp/EngineKernels.h"

/** The vector kernels on registers wider than the build's own (AVX2) where the
    build makes a form for them, else null. Data only, so that nothing of the
    source built for those registers runs before the processor has been asked
    whether it has them. */
extern const EngineKernels* const wideEngineKernels;

/** The same kernels sixteen floats or eight doubles at a time on AVX-512
    where the build makes that form too (WidestEngineKernels.cpp), else null. */
extern const EngineKernels* const widestEngineKernels;
