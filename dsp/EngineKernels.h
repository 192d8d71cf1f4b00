#pragma once

/** The engine's transcendental functions over runs of samples, where it spends
    most of its time (the compressors' conversions between follower levels,
    decibels and gains; the saturators' sine stages): a vector form and a
    scalar form of the same functions, equal to within a few units of a
    float's last place.

    Every block uses the active set from its next run on. The vector form
    is the default wherever the build has vector registers; the scalar form is
    chosen where it has none, and tests choose it to check it.
*/
struct EngineKernels
{
    /** decibels[i] = 20 log10 (levels[i]), never below -100 (also for levels
        of 0 or less). */
    void (*decibels) (const double* levels, double* decibels, int numSamples) noexcept;

    /** The gain and its meter reading (its level in dB) for each gain change
        in dB: 1 and 0 where changing is false, 10^(change / 20) where the
        change is no deeper than rangeDb (below 100), 10^(-rangeDb / 20) for a
        deeper (or not-a-number) change. levels may be null. */
    void (*gains) (const float* changes, const bool* changing, double rangeDb, double* gains, float* levels,
                   int numSamples) noexcept;

    /** The levels gains gives, without the gains: for a set whose levels
        are the changes themselves (0 where changing is false, the range
        floor's level for a deeper change). Null in a set whose levels come
        from its gains; callers then take the gains. */
    void (*meterLevels) (const float* changes, const bool* changing, double rangeDb, float* levels,
                         int numSamples) noexcept;

    /** The clip curve's three stages on samples already limited to [-1, 1]:
        v -> 1.5 v (1 - v^2 / 3) thrice, each stage in double precision from
        a single-precision sample and rounded back. Taken as v (1.5 - v^2 / 2),
        whose steps are exact but for the smallest squares, a stage gives the
        exact curve rounded once, without a division (the former form, with
        its three roundings, gives the neighbouring single-precision value
        for about one input in 4000). */
    void (*clipStages) (const float* in, float* out, int numSamples) noexcept;

    /** The saturator's three sine stages, in single precision:
        a = sin x, b = sin (a + a^8 - 0.1), c = sin (b + b^4 - 0.1), out = c^2 + c - 0.1. */
    void (*sineStages) (const float* in, float* out, int numSamples) noexcept;

    /** sineStages with sines within 4e-6 of the true ones, for a layer mixed
        in so far below the signal that their error falls below -140 dBFS. */
    void (*roughSineStages) (const float* in, float* out, int numSamples) noexcept;

    /** The gain gains gives one changing value, for the few values a call
        takes once: without a register, which would wait for the stores
        that fill it to land. */
    double (*gainOf) (float change, double rangeDb) noexcept;

    /** The set on the build's own vector registers (SSE2, NEON), or the
        scalar set where it has none. */
    static const EngineKernels& vector() noexcept;

    /** The set on the widest registers this processor runs (AVX2 where it has
        them, its sine stages on AVX-512 where it has those too), giving the
        same samples as vector(); else vector() itself. The default. */
    static const EngineKernels& wideVector() noexcept;

    static const EngineKernels& scalar() noexcept;

    static const EngineKernels& active() noexcept;

    /** Makes the given set the active one. The set must outlive its use. */
    static void use (const EngineKernels& kernels) noexcept;

    /** The gain and the meter reading of a change deeper than the range. */
    struct RangeFloor
    {
        explicit RangeFloor (double rangeDb) noexcept;

        /** The same as RangeFloor (rangeDb), without its power and logarithm
            (nor a call) for the compressors' usual range, which every run of
            gains asks for. */
        static RangeFloor of (double rangeDb) noexcept
        {
            if (rangeDb == 50.0) [[likely]]
                return { 0x1.9e7c6ep-9f, -50.0f, -50.0f };

            return RangeFloor (rangeDb);
        }

        float gain, level, deepestChange;

    private:
        constexpr RangeFloor (float floorGain, float floorLevel, float deepest) noexcept
            : gain (floorGain),
              level (floorLevel),
              deepestChange (deepest)
        {
        }
    };

    /** The vector forms' steps for one value, taken as each lane of every
        register width takes them (each step rounded on its own, none fused). */
    struct OneLane
    {
        static double gainOf (float change, double rangeDb) noexcept;
    };

    /** The rough sines' reduction by a multiple of pi to [-pi/2, pi/2] and
        their Taylor polynomial to the ninth power. */
    struct RoughSine
    {
        static constexpr float piHigh = 3.140625f, piLow = 9.67653589793e-4f, inversePi = 0.318309886f;
        static constexpr float s3 = -1.0f / 6.0f, s5 = 1.0f / 120.0f, s7 = -1.0f / 5040.0f, s9 = 1.0f / 362880.0f;
    };
};
