/*
 * Implements the compressor's two kernel sets: a scalar one over std::log10 and std::pow, and,
 * where xsimd reports SSE2 or NEON64, a vector one over xsimd batches. The vector functions copy
 * each stretch of a run into zero-padded aligned buffers, compute whole registers and copy back
 * only the lanes that belong to the run. One atomic pointer names the active set: use() swaps it
 * and active() reads it. In a build without vectors, the vector set is a reference to the scalar
 * one.
 */
#include "dsp/CompressorKernels.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <xsimd/xsimd.hpp>

namespace
{
    // The gain and the meter reading of a change deeper than the range.
    struct RangeFloor
    {
        // Example: rangeDb 50 gives a gain of 10^-2.5, about 0.00316, with level and deepestChange
        // both -50. rangeDb 120 gives a gain of 1e-6 and a level clamped from -120 to -100. A gain
        // that underflows the float to 0 skips the logarithm and reads -100.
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
            // A NaN change compares false, so it takes the floor's gain and level, like a change
            // deeper than the range.
            const bool within = g >= floor.deepestChange;
            const auto gain = ! changing[i] ? 1.0f : within ? std::pow (10.0f, g / 20.0f)
                                                            : floor.gain;
            gains[i] = (double) gain;

            if (levels != nullptr)
                levels[i] = ! changing[i] ? 0.0f : within ? g
                                                          : floor.level;
        }
    }

#if XSIMD_WITH_SSE2 || XSIMD_WITH_NEON64
    constexpr bool hasVectors = true;

    using Doubles = xsimd::batch<double>;
    using Floats = xsimd::batch<float>;

    // The tail of a run goes through the vector registers too, padded, so
    // that every sample of every run length gets the same values.
    void vectorDecibels (const double* levels, double* decibels, int numSamples) noexcept
    {
        constexpr int width = (int) Doubles::size;
        const Doubles zero (0.0), floor (-100.0), twenty (20.0);

        for (int i = 0; i < numSamples; i += width)
        {
            const auto count = std::min (width, numSamples - i);
            // The zero padding gives unused lanes a level of 0, which takes the floor branch, and
            // their results are never copied out. With two doubles to a register, 5 samples take
            // three passes, the last with one real lane.
            alignas (64) double e[width] {}, db[width];
            std::copy (levels + i, levels + i + count, e);

            const auto x = Doubles::load_aligned (e);
            xsimd::select (x > zero, xsimd::max (twenty * xsimd::log10 (x), floor), floor).store_aligned (db);
            std::copy (db, db + count, decibels + i);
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
            alignas (64) float g[width] {}, gainRun[width], levelRun[width];
            std::copy (changes + i, changes + i + count, g);

            const auto change = Floats::load_aligned (g);
            // Padded lanes hold a change of 0, which is within the range and gives a gain of 1. A
            // NaN change fails the comparison and takes floorGain.
            const auto within = change >= deepest;
            xsimd::select (within, xsimd::exp10 (change / twentieth), floorGain).store_aligned (gainRun);

            // Every lane is computed and changing is applied per sample afterwards, so samples
            // that do not change still read exactly 1 and 0.
            for (int k = 0; k < count; ++k)
                gains[i + k] = changing[i + k] ? (double) gainRun[k] : 1.0;

            if (levels == nullptr)
                continue;

            xsimd::select (within, change, floorLevel).store_aligned (levelRun);

            for (int k = 0; k < count; ++k)
                levels[i + k] = changing[i + k] ? levelRun[k] : 0.0f;
        }
    }
#else
    constexpr bool hasVectors = false;
#endif

    const CompressorKernels scalarKernels { scalarDecibels, scalarGains };

#if XSIMD_WITH_SSE2 || XSIMD_WITH_NEON64
    const CompressorKernels vectorKernels { vectorDecibels, vectorGains };
#else
    const CompressorKernels& vectorKernels = scalarKernels;
#endif

    // Starts on the vector set where the build has one. use() may later point it at any set the
    // caller keeps alive.
    std::atomic<const CompressorKernels*> activeKernels { hasVectors ? &vectorKernels : &scalarKernels };
}

const CompressorKernels& CompressorKernels::vector() noexcept
{
    return vectorKernels;
}

const CompressorKernels& CompressorKernels::scalar() noexcept
{
    return scalarKernels;
}

const CompressorKernels& CompressorKernels::active() noexcept
{
    return *activeKernels.load (std::memory_order_relaxed);
}

void CompressorKernels::use (const CompressorKernels& kernels) noexcept
{
    activeKernels.store (&kernels, std::memory_order_relaxed);
}
