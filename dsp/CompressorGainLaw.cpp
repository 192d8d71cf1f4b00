#include "dsp/CompressorGainLaw.h"

#include <cstring>

#include "dsp/WideClones.h"

namespace
{
    // Eight levels at a time in the compiler's vector types: each form spreads
    // them over its own registers. Each lane takes the steps of changeOf, with
    // both sides of the knee computed and one chosen; without a knee its
    // region is empty and its division left out.
    typedef double Doubles __attribute__ ((vector_size (64)));
    typedef float Floats __attribute__ ((vector_size (32)));
    typedef int Masks __attribute__ ((vector_size (32)));
    typedef signed char Bytes __attribute__ ((vector_size (8)));

    constexpr int width = 8;

    // Marks in missing the lanes that are not quiet but lack their value in dB.
    template <bool withKnee>
    [[gnu::always_inline]] inline void changesOfEight (const CompressorGainLaw& law, const double* levelsIn,
                                                       const double* decibelsIn, float* changesOut,
                                                       bool* changingOut, Masks& missing) noexcept
    {
        Doubles levels, decibels;
        std::memcpy (&levels, levelsIn, sizeof levels);
        std::memcpy (&decibels, decibelsIn, sizeof decibels);

        const Masks every = law.everyLevelChanges ? Masks {} - 1 : Masks {};
        const auto quiet = __builtin_convertvector(levels < law.quietLevel, Masks) & ~every;
        const auto over = __builtin_convertvector(decibels - law.threshold, Floats);
        const Floats none {};
        Floats change = none;

        if constexpr (withKnee)
        {
            const auto rise = law.halfKnee + over;
            const auto curve = __builtin_convertvector(__builtin_convertvector(rise * rise * law.halfSlope, Doubles) / law.knee, Floats);
            change = over > -law.halfKnee ? curve : none;
        }

        change = over > law.halfKnee ? law.slope * over : change;
        change = quiet != 0 ? none : change;
        const auto changing = ~quiet & ((change != 0.0f) | every);

        std::memcpy (changesOut, &change, sizeof change);
        const auto flags = __builtin_convertvector(changing & 1, Bytes);
        std::memcpy (changingOut, &flags, sizeof flags);
        missing |= ~quiet & __builtin_convertvector(decibels != decibels, Masks);
    }

    [[gnu::always_inline]] inline bool noneOf (const Masks& lanes) noexcept
    {
        int any = 0;

        for (int k = 0; k < width; ++k)
            any |= lanes[k];

        return any == 0;
    }

    template <bool withKnee>
    [[gnu::always_inline]] inline bool changesInRun (const CompressorGainLaw& law, const double* levels,
                                                     const double* decibels, float* changes, bool* changing,
                                                     int numSamples) noexcept
    {
        Masks missing {};
        int i = 0;

        for (; i + width <= numSamples; i += width)
            changesOfEight<withKnee> (law, levels + i, decibels + i, changes + i, changing + i, missing);

        if (i == numSamples)
            return noneOf (missing);

        // The tail through the same steps, padded with quiet levels.
        const auto count = numSamples - i;
        double levelTail[width] {}, decibelTail[width] {};
        float changeTail[width];
        bool changingTail[width];
        std::memcpy (levelTail, levels + i, sizeof (double) * (size_t) count);
        std::memcpy (decibelTail, decibels + i, sizeof (double) * (size_t) count);
        changesOfEight<withKnee> (law, levelTail, decibelTail, changeTail, changingTail, missing);
        std::memcpy (changes + i, changeTail, sizeof (float) * (size_t) count);
        std::memcpy (changing + i, changingTail, sizeof (bool) * (size_t) count);
        return noneOf (missing);
    }

    TARNWELL_WIDE_CLONES
    bool changesWithKnee (const CompressorGainLaw& law, const double* levels, const double* decibels, float* changes,
                          bool* changing, int numSamples) noexcept
    {
        return changesInRun<true> (law, levels, decibels, changes, changing, numSamples);
    }

    TARNWELL_WIDE_CLONES
    bool changesWithoutKnee (const CompressorGainLaw& law, const double* levels, const double* decibels,
                             float* changes, bool* changing, int numSamples) noexcept
    {
        return changesInRun<false> (law, levels, decibels, changes, changing, numSamples);
    }
}

bool CompressorGainLaw::changesOf (const double* levels, const double* decibels, float* changes, bool* changing,
                                   int numSamples) const noexcept
{
    // With a half-width of 0 no level lies within the knee: over > -0 fails
    // wherever over > 0 does.
    if (halfKnee != 0.0f)
        return changesWithKnee (*this, levels, decibels, changes, changing, numSamples);

    return changesWithoutKnee (*this, levels, decibels, changes, changing, numSamples);
}
