#include "dsp/EngineKernels.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <xsimd/xsimd.hpp>

namespace
{
    // The gain and the meter reading of a change deeper than the range.
    struct RangeFloor
    {
        explicit RangeFloor (double rangeDb) noexcept
            : gain ((float) std::pow (10.0, -rangeDb / 20.0)),
              level (gain > 0.0f ? std::max (20.0f * std::log10 (gain), -100.0f) : -100.0f),
              deepestChange ((float) -rangeDb)
        {
        }

        float gain, level, deepestChange;
    };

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
        const RangeFloor floor (rangeDb);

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

    // A sine within 4e-6 of the true one: reduced to [-pi/2, pi/2] by a
    // multiple of pi, then the Taylor polynomial to the ninth power.
    constexpr float piHigh = 3.140625f, piLow = 9.67653589793e-4f, inversePi = 0.318309886f;
    constexpr float s3 = -1.0f / 6.0f, s5 = 1.0f / 120.0f, s7 = -1.0f / 5040.0f, s9 = 1.0f / 362880.0f;

    float roughSin (float x) noexcept
    {
        const auto k = std::nearbyint (x * inversePi);
        const auto r = (x - k * piHigh) - k * piLow;
        const auto r2 = r * r;
        const auto p = r + r * r2 * (s3 + r2 * (s5 + r2 * (s7 + r2 * s9)));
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

#if XSIMD_WITH_SSE2 || XSIMD_WITH_NEON64
    constexpr bool hasVectors = true;

    using Doubles = xsimd::batch<double>;
    using Floats = xsimd::batch<float>;

    // A run's tail goes through the vector registers too, padded, so that
    // every sample gets the same value whatever the length of its run.
    template <typename Batch, typename Value>
    Batch loadPadded (const Value* source, int count) noexcept
    {
        if (count == (int) Batch::size)
            return Batch::load_unaligned (source);

        alignas (64) Value padded[Batch::size] {};
        std::copy (source, source + count, padded);
        return Batch::load_aligned (padded);
    }

    void vectorDecibels (const double* levels, double* decibels, int numSamples) noexcept
    {
        constexpr int width = (int) Doubles::size;
        const Doubles zero (0.0), floor (-100.0), twenty (20.0);

        for (int i = 0; i < numSamples; i += width)
        {
            const auto count = std::min (width, numSamples - i);
            const auto e = loadPadded<Doubles> (levels + i, count);
            const auto db = xsimd::select (e > zero, xsimd::max (twenty * xsimd::log10 (e), floor), floor);

            alignas (64) double out[width];
            db.store_aligned (out);
            std::copy (out, out + count, decibels + i);
        }
    }

    void vectorGains (const float* changes, const bool* changing, double rangeDb, double* gains, float* levels,
                      int numSamples) noexcept
    {
        constexpr int width = (int) Floats::size;
        const RangeFloor floor (rangeDb);
        const Floats deepest (floor.deepestChange), floorGain (floor.gain), floorLevel (floor.level);
        const Floats twentieth (20.0f);

        for (int i = 0; i < numSamples; i += width)
        {
            const auto count = std::min (width, numSamples - i);
            const auto moves = std::any_of (changing + i, changing + i + count, [] (bool b) { return b; });

            // Quiet stretches leave whole groups at a gain of exactly 1.
            if (! moves)
            {
                std::fill (gains + i, gains + i + count, 1.0);

                if (levels != nullptr)
                    std::fill (levels + i, levels + i + count, 0.0f);

                continue;
            }

            const auto change = loadPadded<Floats> (changes + i, count);
            const auto within = change >= deepest;
            alignas (64) float gainRun[width], levelRun[width];
            xsimd::select (within, xsimd::exp10 (change / twentieth), floorGain).store_aligned (gainRun);

            for (int k = 0; k < count; ++k)
                gains[i + k] = changing[i + k] ? (double) gainRun[k] : 1.0;

            if (levels == nullptr)
                continue;

            xsimd::select (within, change, floorLevel).store_aligned (levelRun);

            for (int k = 0; k < count; ++k)
                levels[i + k] = changing[i + k] ? levelRun[k] : 0.0f;
        }
    }

    void vectorSineStages (const float* in, float* out, int numSamples) noexcept
    {
        constexpr int width = (int) Floats::size;
        const Floats tenth (0.1f);

        for (int i = 0; i < numSamples; i += width)
        {
            const auto count = std::min (width, numSamples - i);
            alignas (64) float y[width];
            const auto a = xsimd::sin (loadPadded<Floats> (in + i, count));
            const auto a2 = a * a, a4 = a2 * a2;
            const auto b = xsimd::sin (a + a4 * a4 - tenth);
            const auto b2 = b * b;
            const auto c = xsimd::sin (b + b2 * b2 - tenth);
            (c * c + c - tenth).store_aligned (y);
            std::copy (y, y + count, out + i);
        }
    }

    // Inlined into its three calls, whose results wait on each other.
    [[gnu::always_inline]] inline Floats roughSin (Floats x) noexcept
    {
        const auto k = xsimd::nearbyint (x * Floats (inversePi));
        const auto r = (x - k * Floats (piHigh)) - k * Floats (piLow);
        const auto r2 = r * r;
        const auto p = r + r * r2 * (Floats (s3) + r2 * (Floats (s5) + r2 * (Floats (s7) + r2 * Floats (s9))));
        const auto odd = xsimd::abs (k - Floats (2.0f) * xsimd::nearbyint (k * Floats (0.5f)));
        return xsimd::select (odd != Floats (0.0f), -p, p);
    }

    void vectorRoughSineStages (const float* in, float* out, int numSamples) noexcept
    {
        constexpr int width = (int) Floats::size;
        const Floats tenth (0.1f);

        for (int i = 0; i < numSamples; i += width)
        {
            const auto count = std::min (width, numSamples - i);
            const auto a = roughSin (loadPadded<Floats> (in + i, count));
            const auto a2 = a * a, a4 = a2 * a2;
            const auto b = roughSin (a + a4 * a4 - tenth);
            const auto b2 = b * b;
            const auto c = roughSin (b + b2 * b2 - tenth);

            alignas (64) float y[width];
            (c * c + c - tenth).store_aligned (y);
            std::copy (y, y + count, out + i);
        }
    }
#else
    constexpr bool hasVectors = false;
#endif

    const EngineKernels scalarKernels { scalarDecibels, scalarGains, scalarSineStages, scalarRoughSineStages };

#if XSIMD_WITH_SSE2 || XSIMD_WITH_NEON64
    const EngineKernels vectorKernels { vectorDecibels, vectorGains, vectorSineStages, vectorRoughSineStages };
#else
    const EngineKernels& vectorKernels = scalarKernels;
#endif

    std::atomic<const EngineKernels*> activeKernels { hasVectors ? &vectorKernels : &scalarKernels };
}

const EngineKernels& EngineKernels::vector() noexcept
{
    return vectorKernels;
}

const EngineKernels& EngineKernels::scalar() noexcept
{
    return scalarKernels;
}

const EngineKernels& EngineKernels::active() noexcept
{
    return *activeKernels.load (std::memory_order_relaxed);
}

void EngineKernels::use (const EngineKernels& kernels) noexcept
{
    activeKernels.store (&kernels, std::memory_order_relaxed);
}
