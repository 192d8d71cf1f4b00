/*
 * Computes the engine's kernels one sample at a time, using logarithms, powers and C library
 * sines, and packs them into one EngineKernels table that pinnedEngineKernels returns. gains sends
 * each changing sample through gainOf: the change goes from dB to a power and back to dB, is
 * clamped to the range, and becomes a power again. clipStages and sineStages each shape a sample
 * through three nested stages. The table uses sineStages for two slots and leaves the meter-level
 * slot null.
 */
#include "PinnedEngineKernels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace testsupport
{
    namespace
    {
        void decibels (const double* levels, double* decibels, int numSamples) noexcept
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const auto e = levels[i];
                // Levels of zero or less, and any below 1e-5 (−100 dB), floor at −100; for example
                // 0.1 gives −20.
                decibels[i] = e > 0.0 ? std::max (20.0 * std::log10 (e), -100.0) : -100.0;
            }
        }

        float levelOfGain (float gain) noexcept
        {
            // Unity gain returns exactly 0 dB without calling log10.
            if (gain == 1.0f)
                return 0.0f;

            if (gain <= 0.0f)
                return -100.0f;

            return std::max (20.0f * std::log10 (gain), -100.0f);
        }

        // The gain of a change through its level in dB and back, as the engine took it.
        float gainOf (float changeDb, double rangeDb, float* level) noexcept
        {
            float reductionDb = -100.0f;
            auto power = std::numeric_limits<float>::quiet_NaN();

            // A change at or below −100 dB leaves reductionDb at −100 and power at NaN, so the
            // gain is the range floor when rangeDb is under 100 and 0 otherwise.
            if (changeDb > -100.0f)
            {
                power = std::pow (10.0f, changeDb / 20.0f);
                reductionDb = power > 0.0f ? std::max (20.0f * std::log10 (power), -100.0f) : -100.0f;
            }

            double gain;

            // Deeper reductions are held at the range in double precision: with rangeDb 24 and a
            // change of −30 dB the gain is 10^(−24/20), about 0.063.
            if (reductionDb < -rangeDb)
                gain = std::pow (10.0, -rangeDb / 20.0);
            else
                gain = reductionDb > -100.0f ? (double) std::pow (10.0f, reductionDb / 20.0f) : 0.0;

            const auto result = (float) gain;

            if (level != nullptr)
                *level = result == power ? reductionDb : levelOfGain (result);

            return result;
        }

        void gains (const float* changes, const bool* changing, double rangeDb, double* gains, float* levels,
                    int numSamples) noexcept
        {
            for (int i = 0; i < numSamples; ++i)
            {
                // Samples that are not changing get unity gain and a 0 dB level.
                if (! changing[i])
                {
                    gains[i] = 1.0;

                    if (levels != nullptr)
                        levels[i] = 0.0f;

                    continue;
                }

                // A level slot is passed only when the caller asked for levels.
                gains[i] = (double) gainOf (changes[i], rangeDb, levels != nullptr ? levels + i : nullptr);
            }
        }

        // With the division the clip curve was written with.
        void clipStages (const float* in, float* out, int numSamples) noexcept
        {
            const auto softClip = [] (float v) {
                const float square = v * v;
                // The curve is computed in double and then narrowed, so each pass rounds once; v =
                // 1 gives 1.5 × (2/3) = 1.
                return static_cast<float> (1.5 * static_cast<double> (v) * (1.0 - static_cast<double> (square) / 3.0));
            };

            for (int i = 0; i < numSamples; ++i)
                out[i] = softClip (softClip (softClip (in[i])));
        }

        void sineStages (const float* in, float* out, int numSamples) noexcept
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const float a = std::sin (in[i]);
                const float a2 = a * a, a4 = a2 * a2;
                const float b = std::sin (a + a4 * a4 - 0.1f);
                const float b2 = b * b;
                const float c = std::sin (b + b2 * b2 - 0.1f);
                out[i] = c * c + c - 0.1f;
            }
        }

        // Its levels come from its gains: no meterLevels.
        const EngineKernels pinned { decibels, gains, nullptr, clipStages, sineStages, sineStages,
                                     [] (float change, double rangeDb) noexcept { return (double) gainOf (change, rangeDb, nullptr); } };
    }

    const EngineKernels& pinnedEngineKernels() noexcept
    {
        // One static table, shared by every caller for the whole run.
        return pinned;
    }
}
