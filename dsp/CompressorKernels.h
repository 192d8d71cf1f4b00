#pragma once

/** The compressor's conversions between follower levels, decibels and gains
    over runs of samples, where it spends most of its time: a vector form and a
    scalar form of the same conversions, equal to within a float's rounding.

    Every compressor uses the active set from its next run on. The vector form
    is the default wherever the build has vector registers; the scalar form is
    chosen where it has none, and tests choose it to check it.
*/
struct CompressorKernels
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

    static const CompressorKernels& vector() noexcept;
    static const CompressorKernels& scalar() noexcept;

    static const CompressorKernels& active() noexcept;

    /** Makes the given set the active one. The set must outlive its use. */
    static void use (const CompressorKernels& kernels) noexcept;
};
