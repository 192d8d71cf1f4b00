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

/** For loops written in the compiler's vector types, whose width a form must
    choose itself: TARNWELL_WIDE_FORM marks the form built for AVX2 (four
    doubles to a register), TARNWELL_NARROW_FORM the same function's form for
    the build's own registers (two); the loader picks the widest the
    processor runs. Without TARNWELL_HAS_WIDE_FORMS there is the narrow form
    alone, and it is a plain function. */
#if defined(__x86_64__) && defined(__GNUC__) && defined(__ELF__) && ! defined(__APPLE__)
#define TARNWELL_HAS_WIDE_FORMS 1
#define TARNWELL_WIDE_FORM __attribute__ ((target ("avx2")))
#define TARNWELL_NARROW_FORM __attribute__ ((target ("default")))
#else
#define TARNWELL_HAS_WIDE_FORMS 0
#define TARNWELL_NARROW_FORM
#endif
