#pragma once

/** The saturators' sine stages on AVX-512 registers, sixteen samples at a
    time, for the kernel set on the widest registers (see WideEngineKernels.h).
    A register of samples whose sines all lie within [-pi/4, pi/4], and every
    tail, is the AVX2 form's work, lane for lane; any other register is handed
    to the AVX2 form itself, so every sample is that form's to the bit.
    Defined only where the build makes an AVX-512 form. */
void widestSineStages (const float* in, float* out, int numSamples) noexcept;
void widestRoughSineStages (const float* in, float* out, int numSamples) noexcept;
