/*
 * Builds the engine's scalar kernel set from the standard library and takes the vector set from
 * VectorKernels on xsimd's default architecture. At run time it chooses among that set and the
 * AVX2 and AVX-512 sets by asking the processor what it supports. The active set is a lazily
 * filled atomic pointer: the first active() call stores the widest set unless use() has already
 * stored one. RangeFloor gives the floor for gains past the range. OneLane::gainOf repeats a
 * vector lane's power of ten on one value with its own reduction and polynomial.
 */
#include "dsp/EngineKernels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "dsp/VectorKernels.h"
#include "dsp/WideEngineKernels.h"

namespace
{
    void scalarDecibels (const double* levels, double* decibels, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto e = levels[i];
            decibels[i] = e > 0.0 ? std::max (20.0 * std::log10 (e), -100.0) : -100.0;
        }
    }

    void scalarGains (const float* changes, const bool* changing, double rangeDb, double* gains, float* levels,
                      int numSamples) noexcept
    {
        const auto floor = EngineKernels::RangeFloor::of (rangeDb);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto g = changes[i];
            const bool within = g >= floor.deepestChange;
            const auto gain = ! changing[i] ? 1.0f : within ? std::pow (10.0f, g / 20.0f)
                                                            : floor.gain;
            gains[i] = (double) gain;

            if (levels != nullptr)
                levels[i] = ! changing[i] ? 0.0f : within ? g
                                                          : floor.level;
        }
    }

    void scalarMeterLevels (const float* changes, const bool* changing, double rangeDb, float* levels,
                            int numSamples) noexcept
    {
        const auto floor = EngineKernels::RangeFloor::of (rangeDb);

        for (int i = 0; i < numSamples; ++i)
            levels[i] = ! changing[i] ? 0.0f : changes[i] >= floor.deepestChange ? changes[i]
                                                                                 : floor.level;
    }

    float clipStage (float v) noexcept
    {
        const float square = v * v;
        // Example: v 0.5 squares to 0.25, giving 0.5 * (1.5 - 0.125) = 0.6875. v 1 stays 1, and
        // the curve rises over [-1, 1], so each stage keeps samples within [-1, 1].
        return (float) ((double) v * (1.5 - 0.5 * (double) square));
    }

    void scalarClipStages (const float* in, float* out, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            out[i] = clipStage (clipStage (clipStage (in[i])));
    }

    float sineStagesOf (float in) noexcept
    {
        const float a = std::sin (in);
        // Powers by repeated squaring, in single precision like the rest of the cascade.
        const float a2 = a * a, a4 = a2 * a2;
        const float b = std::sin (a + a4 * a4 - 0.1f);
        const float b2 = b * b;
        const float c = std::sin (b + b2 * b2 - 0.1f);
        return c * c + c - 0.1f;
    }

    void scalarSineStages (const float* in, float* out, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            out[i] = sineStagesOf (in[i]);
    }

    // A sine within 4e-6 of the true one.
    float roughSin (float x) noexcept
    {
        using R = EngineKernels::RoughSine;
        constexpr auto piHigh = R::piHigh, piLow = R::piLow, inversePi = R::inversePi;
        constexpr auto s3 = R::s3, s5 = R::s5, s7 = R::s7, s9 = R::s9;
        // k is the multiple of pi nearest x, and r is the rest. pi is taken away in two parts so
        // that k times pi loses less to rounding. sin x is then sin r, with its sign flipped for
        // odd k.
        const auto k = std::nearbyint (x * inversePi);
        const auto r = (x - k * piHigh) - k * piLow;
        const auto r2 = r * r;
        const auto p = r + r * r2 * (s3 + r2 * (s5 + r2 * (s7 + r2 * s9)));
        // k - 2 round(k / 2) is 0 for even k and ±1 for odd k. Example: x 4 gives k 1 and r about
        // 0.858, so p is about 0.757 and the result about -0.757.
        const auto odd = std::abs (k - 2.0f * std::nearbyint (k * 0.5f));
        return odd != 0.0f ? -p : p;
    }

    void scalarRoughSineStages (const float* in, float* out, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float a = roughSin (in[i]);
            const float a2 = a * a, a4 = a2 * a2;
            const float b = roughSin (a + a4 * a4 - 0.1f);
            const float b2 = b * b;
            const float c = roughSin (b + b2 * b2 - 0.1f);
            out[i] = c * c + c - 0.1f;
        }
    }

    double scalarGainOf (float change, double rangeDb) noexcept
    {
        const bool changing = true;
        double gain;
        // Runs scalarGains on a one-sample run with changing set, so the result is exactly what
        // gains gives.
        scalarGains (&change, &changing, rangeDb, &gain, nullptr, 1);
        return gain;
    }

    constexpr EngineKernels scalarKernels { scalarDecibels, scalarGains, scalarMeterLevels, scalarClipStages, scalarSineStages,
                                            scalarRoughSineStages, scalarGainOf };

#if XSIMD_WITH_SSE2 || XSIMD_WITH_NEON64
    constexpr const EngineKernels* vectorKernels = &VectorKernels<xsimd::default_arch>::set;
#else
    constexpr const EngineKernels* vectorKernels = &scalarKernels;
#endif

    enum class Registers
    {
        narrow,
        wide, // AVX2
        widest // AVX-512 beside AVX2
    };

    Registers widestRegisters() noexcept
    {
#if defined(__x86_64__) || defined(__i386__)
        // Also narrow where the system does not keep the wider registers.
        __builtin_cpu_init();

        if (__builtin_cpu_supports ("avx2") == 0)
            return Registers::narrow;

        return __builtin_cpu_supports ("avx512f") != 0 ? Registers::widest : Registers::wide;
#else
        return Registers::narrow;
#endif
    }

    const EngineKernels& widest() noexcept
    {
        const auto registers = widestRegisters();

        // Either wide set may be null. With AVX-512 but no widest set, a processor with AVX2 still
        // gets the wide set; any other case gets the build's vector set.
        if (widestEngineKernels != nullptr && registers == Registers::widest)
            return *widestEngineKernels;

        return wideEngineKernels != nullptr && registers != Registers::narrow ? *wideEngineKernels : *vectorKernels;
    }

    // Chosen on first use, so that no static initialiser depends on another.
    std::atomic<const EngineKernels*> activeKernels { nullptr };
}

// A gain that underflows the float to 0 reads as -100 dB without the logarithm being taken of it.
EngineKernels::RangeFloor::RangeFloor (double rangeDb) noexcept
    : gain ((float) std::pow (10.0, -rangeDb / 20.0)),
      level (gain > 0.0f ? std::max (20.0f * std::log10 (gain), -100.0f) : -100.0f),
      deepestChange ((float) -rangeDb)
{
}

namespace
{
    float floatOfBits (std::uint32_t bits) noexcept
    {
        float value;
        // memcpy reinterprets the bits as a float without breaking the aliasing rules.
        std::memcpy (&value, &bits, sizeof value);
        return value;
    }

    // The vector forms' power of ten in single precision, for a power within
    // the float's range: its reduction by powers of two, its polynomial and
    // its scaling, step for step. Rounded to the nearest integer by adding
    // and taking away 1.5 * 2^23, which is exact for the reduction's values
    // (well below 2^22) and needs no library call on any processor.
    float powerOfTenWithin (float a) noexcept
    {
        constexpr float shifter = 12582912.0f;
        const float k = (3.32192809488736234787031942949f * a + shifter) - shifter;
        // x is a less k times a constant split into two floats, the second holding what the
        // first's rounding leaves, so the reduction stays accurate.
        float x = -k * floatOfBits (0x3e9a0000) + a;
        x -= k * floatOfBits (0x39826a14);

        float p = floatOfBits (0x3e54dff1);

        // Horner's rule, each product and sum rounded on its own as the vector lanes round them.
        for (const std::uint32_t c : { 0x3f0aacefu, 0x3f95eb4cu, 0x400237dau, 0x4029a926u, 0x40135d8eu })
            p = x * p + floatOfBits (c);

        const float y = p * x + 1.0f;
        // The float with exponent bits k + 127 and a zero mantissa is exactly 2^k, so the product
        // scales y by a power of two.
        return y * floatOfBits ((std::uint32_t) ((std::int32_t) k + 127) << 23);
    }
}

double EngineKernels::OneLane::gainOf (float change, double rangeDb) noexcept
{
    const auto floor = RangeFloor::of (rangeDb);

    // Also a change that is not a number.
    if (! (change >= floor.deepestChange))
        return (double) floor.gain;

    const float a = change / 20.0f;

    // Powers past these bounds answer infinity or 0 without the polynomial, leaving
    // powerOfTenWithin only the powers within the float's range that it is written for.
    if (a >= 38.23080825805664f)
        return std::numeric_limits<double>::infinity();

    if (a <= -37.89999771118164f)
        return 0.0;

    return (double) powerOfTenWithin (a);
}

const EngineKernels& EngineKernels::vector() noexcept
{
    return *vectorKernels;
}

const EngineKernels& EngineKernels::wideVector() noexcept
{
    // Asks the processor again on every call; only active() keeps a choice.
    return widest();
}

const EngineKernels& EngineKernels::scalar() noexcept
{
    return scalarKernels;
}

const EngineKernels& EngineKernels::active() noexcept
{
    if (const auto* kernels = activeKernels.load (std::memory_order_relaxed))
        return *kernels;

    const EngineKernels* none = nullptr;
    // If use() or another thread stored a set first, the exchange fails and that set is kept.
    // Every caller then reads whichever set won.
    activeKernels.compare_exchange_strong (none, &widest(), std::memory_order_relaxed);
    return *activeKernels.load (std::memory_order_relaxed);
}

void EngineKernels::use (const EngineKernels& kernels) noexcept
{
    // Relaxed, as in active(). A later use() simply replaces an earlier one, including the lazily
    // chosen default.
    activeKernels.store (&kernels, std::memory_order_relaxed);
}
