#pragma once

/** Marks a function whose loops the compiler should also build for AVX2 and
    AVX-512, the loader picking the widest form the processor runs. The forms
    give the same results: the build never fuses a multiply and an add, and
    each form takes the same steps in the same order, only more of them at
    once. */
#if defined(__x86_64__) && defined(__GNUC__) && defined(__ELF__) && ! defined(__APPLE__)
#define TARNWELL_WIDE_CLONES __attribute__ ((target_clones ("avx512f", "avx2", "default")))
#else
#define TARNWELL_WIDE_CLONES
#endif
