#pragma once

#include <xsimd/xsimd.hpp>

#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "dsp/ClipCurveStages.h"
#include "dsp/EngineKernels.h"

/** The compiler's vector types of a width, for steps xsimd does not name
    (a width's sizes are spelt out: the compiler takes no size that depends
    on a template's argument). */
template <int lanes>
struct VectorLanes;

#define TARNWELL_VECTOR_LANES(lanes)                                          \
    template <>                                                               \
    struct VectorLanes<lanes>                                                 \
    {                                                                         \
        typedef float Floats __attribute__ ((vector_size (4 * lanes)));       \
        typedef double Doubles __attribute__ ((vector_size (8 * lanes)));     \
        typedef std::int32_t Flags __attribute__ ((vector_size (4 * lanes))); \
        typedef unsigned char Bytes __attribute__ ((vector_size (lanes)));    \
    };

TARNWELL_VECTOR_LANES (2)
TARNWELL_VECTOR_LANES (4)
TARNWELL_VECTOR_LANES (8)
TARNWELL_VECTOR_LANES (16)
#undef TARNWELL_VECTOR_LANES

/** The vector forms of the engine's kernels for one set of vector registers
    (Arch, an xsimd architecture). Every lane takes the same steps whatever the
    register width, so each set gives every sample the same value.

    Compiled once per set, some of them in a source built for wider registers
    than the build's own: it therefore calls no template from outside xsimd
    that another source could instantiate too, since the linker might keep
    that source's copy for both.
*/
template <typename Arch>
struct VectorKernels
{
    using Doubles = xsimd::batch<double, Arch>;
    using Floats = xsimd::batch<float, Arch>;

    static constexpr int doubleWidth = (int) Doubles::size;
    static constexpr int floatWidth = (int) Floats::size;

    // A run's tail goes through the vector registers too, padded, so that
    // every sample gets the same value whatever the length of its run.
    template <typename Batch, typename Value>
    static Batch loadPadded (const Value* source, int count) noexcept
    {
        if (count == (int) Batch::size)
            return Batch::load_unaligned (source);

        alignas (64) Value padded[Batch::size] {};

        for (int k = 0; k < count; ++k)
            padded[k] = source[k];

        return Batch::load_aligned (padded);
    }

    template <typename Batch, typename Value>
    static void storePartial (const Batch& values, Value* destination, int count) noexcept
    {
        if (count == (int) Batch::size)
        {
            values.store_unaligned (destination);
            return;
        }

        alignas (64) Value all[Batch::size];
        values.store_aligned (all);

        for (int k = 0; k < count; ++k)
            destination[k] = all[k];
    }

    static void decibels (const double* levels, double* decibels, int numSamples) noexcept
    {
        const Doubles zero (0.0), floor (-100.0), twenty (20.0);

        for (int i = 0; i < numSamples; i += doubleWidth)
        {
            const auto count = numSamples - i < doubleWidth ? numSamples - i : doubleWidth;
            const auto e = loadPadded<Doubles> (levels + i, count);
            storePartial (xsimd::select (e > zero, xsimd::max (twenty * xsimd::log10 (e), floor), floor), decibels + i, count);
        }
    }

    static void gains (const float* changes, const bool* changing, double rangeDb, double* gains, float* levels,
                       int numSamples) noexcept
    {
        const auto floor = EngineKernels::RangeFloor::of (rangeDb);
        const Floats deepest (floor.deepestChange), floorGain (floor.gain), floorLevel (floor.level);
        const Floats twentieth (20.0f);

        for (int i = 0; i < numSamples; i += floatWidth)
        {
            const auto count = numSamples - i < floatWidth ? numSamples - i : floatWidth;
            bool moves = false;

            if (count == floatWidth)
                moves = anyOf (changing + i);
            else
                for (int k = 0; k < count; ++k)
                    moves = moves || changing[i + k];

            // Quiet stretches leave whole groups at a gain of exactly 1.
            if (! moves)
            {
                for (int k = 0; k < count; ++k)
                    gains[i + k] = 1.0;

                if (levels != nullptr)
                    for (int k = 0; k < count; ++k)
                        levels[i + k] = 0.0f;

                continue;
            }

            const auto change = loadPadded<Floats> (changes + i, count);
            const auto within = change >= deepest;
            const auto gain = xsimd::select (within, xsimd::exp10 (change / twentieth), floorGain);

            if (count == floatWidth)
            {
                wholeGains (gain, xsimd::select (within, change, floorLevel), changing + i, gains + i,
                            levels != nullptr ? levels + i : nullptr);
                continue;
            }

            alignas (64) float gainRun[Floats::size], levelRun[Floats::size];
            gain.store_aligned (gainRun);

            for (int k = 0; k < count; ++k)
                gains[i + k] = changing[i + k] ? (double) gainRun[k] : 1.0;

            if (levels == nullptr)
                continue;

            xsimd::select (within, change, floorLevel).store_aligned (levelRun);

            for (int k = 0; k < count; ++k)
                levels[i + k] = changing[i + k] ? levelRun[k] : 0.0f;
        }
    }

    // A whole register's gains and levels chosen and widened in registers:
    // lane by lane through memory, each lane's read would wait on the
    // register's store and a branch on its flag, after the power's chain.
    using FloatLanes = typename VectorLanes<floatWidth>::Floats;
    using FlagLanes = typename VectorLanes<floatWidth>::Flags;
    using FlagBytes = typename VectorLanes<floatWidth>::Bytes;
    using HalfLanes = typename VectorLanes<doubleWidth>::Floats;
    using DoubleLanes = typename VectorLanes<doubleWidth>::Doubles;

    // A register's flags (each 0 or 1) read a word at a time.
    [[gnu::always_inline]] static inline bool anyOf (const bool* flags) noexcept
    {
        if constexpr (floatWidth % 8 == 0)
        {
            std::uint64_t any = 0;

            for (int k = 0; k < floatWidth; k += 8)
            {
                std::uint64_t word;
                std::memcpy (&word, flags + k, sizeof word);
                any |= word;
            }

            return any != 0;
        }
        else
        {
            std::uint32_t word;
            static_assert (floatWidth == (int) sizeof word);
            std::memcpy (&word, flags, sizeof word);
            return word != 0;
        }
    }

    // A register's flags widened in one step where the registers have one
    // (spelt generically, the compiler widens them byte by byte).
    [[gnu::always_inline]] static inline FlagLanes flagLanes (const bool* changing) noexcept
    {
        FlagLanes lanes;

#if defined(__x86_64__) || defined(__i386__)
        if constexpr (std::is_same_v<Arch, xsimd::avx512f>)
        {
            const auto wide = _mm512_cvtepu8_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (changing)));
            std::memcpy (&lanes, &wide, sizeof lanes);
        }
        else if constexpr (std::is_same_v<Arch, xsimd::avx2>)
        {
            const auto wide = _mm256_cvtepu8_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (changing)));
            std::memcpy (&lanes, &wide, sizeof lanes);
        }
        else
#endif
        {
            FlagBytes flags;
            std::memcpy (&flags, changing, sizeof flags);
            lanes = __builtin_convertvector(flags, FlagLanes);
        }

        return lanes;
    }

    [[gnu::always_inline]] static inline void wholeGains (const Floats& gain, const Floats& level, const bool* changing, double* gains,
                                                          float* levels) noexcept
    {
        const auto on = flagLanes (changing) != 0;

        FloatLanes g;
        std::memcpy (&g, &gain, sizeof g);
        const FloatLanes chosen = on ? g : FloatLanes {} + 1.0f;

        HalfLanes halves[2];
        std::memcpy (halves, &chosen, sizeof halves);

        for (int h = 0; h < 2; ++h)
        {
            const auto wide = __builtin_convertvector(halves[h], DoubleLanes);
            std::memcpy (gains + h * doubleWidth, &wide, sizeof wide);
        }

        if (levels == nullptr)
            return;

        FloatLanes l;
        std::memcpy (&l, &level, sizeof l);
        const FloatLanes shown = on ? l : FloatLanes {};
        std::memcpy (levels, &shown, sizeof shown);
    }

    static void meterLevels (const float* changes, const bool* changing, double rangeDb, float* levels,
                             int numSamples) noexcept
    {
        const auto floor = EngineKernels::RangeFloor::of (rangeDb);

        for (int i = 0; i < numSamples; ++i)
            levels[i] = ! changing[i] ? 0.0f : changes[i] >= floor.deepestChange ? changes[i]
                                                                                 : floor.level;
    }

    static void clipStages (const float* in, float* out, int numSamples) noexcept
    {
        clipCurveStages (in, out, numSamples);
    }

    // xsimd's single-precision sine, to the bit. Where every lane lies within
    // [-pi/4, pi/4], as the saturators' arguments nearly always do, its
    // reduction leaves the argument as it is and its cosine goes unused: there
    // its sine polynomial is taken alone, with its coefficients and its steps
    // (a multiply and an add where it names a fused one, as on registers
    // without fused operations), on the magnitude, the sign put back after.
    [[gnu::always_inline]] static inline Floats nearSine (Floats x, Floats magnitude) noexcept
    {
        const auto z = magnitude * magnitude;
        const auto y = z * (z * Floats (-0x1.9943f2p-13f) + Floats (0x1.11073ap-7f)) + Floats (-0x1.555544p-3f);
        return ((y * z) * magnitude + magnitude) ^ xsimd::bitofsign (x);
    }

    [[gnu::always_inline]] static inline bool near (Floats magnitude) noexcept
    {
        return xsimd::all (magnitude <= xsimd::constants::pio4<Floats>());
    }

    [[gnu::always_inline]] static inline Floats sine (Floats x) noexcept
    {
        const auto magnitude = xsimd::abs (x);

        if (! near (magnitude))
            return xsimd::sin (x);

        return nearSine (x, magnitude);
    }

    static void sineStages (const float* in, float* out, int numSamples) noexcept
    {
        const Floats tenth (0.1f);

        for (int i = 0; i < numSamples; i += floatWidth)
        {
            const auto count = numSamples - i < floatWidth ? numSamples - i : floatWidth;
            const auto a = sine (loadPadded<Floats> (in + i, count));
            const auto a2 = a * a, a4 = a2 * a2;
            const auto b = sine (a + a4 * a4 - tenth);
            const auto b2 = b * b;
            const auto c = sine (b + b2 * b2 - tenth);
            storePartial (c * c + c - tenth, out + i, count);
        }
    }

    /** sineStages over one full register of samples where every sine's
        argument lies within [-pi/4, pi/4]; false, with nothing written, where
        one does not (sineStages then takes the full sine there). */
    static bool nearSineStages (const float* in, float* out) noexcept
    {
        const Floats tenth (0.1f);
        const auto x = Floats::load_unaligned (in);
        const auto xm = xsimd::abs (x);
        const auto a = nearSine (x, xm);
        const auto a2 = a * a, a4 = a2 * a2;
        const auto u = a + a4 * a4 - tenth;
        const auto um = xsimd::abs (u);
        const auto b = nearSine (u, um);
        const auto b2 = b * b;
        const auto v = b + b2 * b2 - tenth;
        const auto vm = xsimd::abs (v);
        const auto quarter = xsimd::constants::pio4<Floats>();

        // A lane that is not a number fails its comparison too.
        if (! xsimd::all ((xm <= quarter) & (um <= quarter) & (vm <= quarter)))
            return false;

        const auto c = nearSine (v, vm);
        (c * c + c - tenth).store_unaligned (out);
        return true;
    }

    // Inlined into its three calls, whose results wait on each other.
    [[gnu::always_inline]] static inline Floats roughSin (Floats x) noexcept
    {
        using R = EngineKernels::RoughSine;
        const auto k = xsimd::nearbyint (x * Floats (R::inversePi));
        const auto r = (x - k * Floats (R::piHigh)) - k * Floats (R::piLow);
        const auto r2 = r * r;
        const auto p = r + r * r2 * (Floats (R::s3) + r2 * (Floats (R::s5) + r2 * (Floats (R::s7) + r2 * Floats (R::s9))));
        const auto odd = xsimd::abs (k - Floats (2.0f) * xsimd::nearbyint (k * Floats (0.5f)));
        return xsimd::select (odd != Floats (0.0f), -p, p);
    }

    static void roughSineStages (const float* in, float* out, int numSamples) noexcept
    {
        const Floats tenth (0.1f);

        for (int i = 0; i < numSamples; i += floatWidth)
        {
            const auto count = numSamples - i < floatWidth ? numSamples - i : floatWidth;
            const auto a = roughSin (loadPadded<Floats> (in + i, count));
            const auto a2 = a * a, a4 = a2 * a2;
            const auto b = roughSin (a + a4 * a4 - tenth);
            const auto b2 = b * b;
            const auto c = roughSin (b + b2 * b2 - tenth);
            storePartial (c * c + c - tenth, out + i, count);
        }
    }

    static constexpr EngineKernels set { decibels, gains, meterLevels, clipStages, sineStages, roughSineStages,
                                         EngineKernels::OneLane::gainOf };
};
