/*
 * Works out a compressor's per-sample gain change in decibels from levels and their dB values, in
 * a four-lane AVX2 form and a one-at-a-time form. changesOf writes each sample's change and a
 * changing flag, and returns false when a level not counted as quiet has a NaN dB value. allQuiet
 * tells whether every level lies below quietLevel. Lanes holds the law's settings broadcast across
 * four lanes, and changesInRun drives it over full groups of four and a zero-padded tail. Levels
 * below quietLevel get no change unless everyLevelChanges is set.
 */
#include "dsp/CompressorGainLaw.h"

#include <cstring>

#include "dsp/WideClones.h"

namespace
{
    // The wide form: four levels at a time in the compiler's vector types, an
    // AVX2 register of doubles. Each lane takes the steps of changeOf, with
    // both sides of the knee computed and one chosen; without a knee its
    // region is empty and its division left out.
    constexpr int width = 4;

    typedef double Doubles __attribute__ ((vector_size (8 * width)));
    typedef float Floats __attribute__ ((vector_size (4 * width)));
    typedef int Masks __attribute__ ((vector_size (4 * width)));
    typedef signed char ByteLanes __attribute__ ((vector_size (4 * width)));
    typedef signed char Bytes __attribute__ ((vector_size (width)));

    struct Lanes
    {
        // every is all ones (-1 in each lane) when everyLevelChanges is set, so ~every clears the
        // quiet mask in every lane.
        explicit Lanes (const CompressorGainLaw& law) noexcept
            : threshold (law.threshold - Doubles {}),
              knee (law.knee - Doubles {}),
              quietLevel (law.quietLevel - Doubles {}),
              halfKnee (law.halfKnee - Floats {}),
              slope (law.slope - Floats {}),
              halfSlope (law.halfSlope - Floats {}),
              every (law.everyLevelChanges ? Masks {} - 1 : Masks {})
        {
        }

        // Marks in missing the lanes that are not quiet but lack their value in dB.
        template <bool withKnee>
        [[gnu::always_inline]] void changes (const double* levelsIn, const double* decibelsIn, float* changesOut,
                                             bool* changingOut, Masks& missing) const noexcept
        {
            Doubles levels, decibels;
            std::memcpy (&levels, levelsIn, sizeof levels);
            std::memcpy (&decibels, decibelsIn, sizeof decibels);

            // The comparison yields 64-bit lane masks of 0 or -1, and conversion to int keeps
            // those values; a NaN level compares false, so it is never quiet.
            const auto quiet = __builtin_convertvector(levels < quietLevel, Masks) & ~every;
            const auto over = __builtin_convertvector(decibels - threshold, Floats);
            const Floats none {};
            Floats change = none;

            if constexpr (withKnee)
            {
                // Inside the knee the change is rise squared times halfSlope, divided by knee in
                // double. Example: halfKnee 3, halfSlope 0.25, knee 6 and over 0 give 3 * 3 * 0.25
                // / 6 = 0.375.
                const auto rise = halfKnee + over;
                const auto curve = __builtin_convertvector(__builtin_convertvector(rise * rise * halfSlope, Doubles) / knee, Floats);
                change = over > -halfKnee ? curve : none;
            }

            // Above the knee the change is slope times over, and below -halfKnee it stays 0. Each
            // choice overrides the one before, so quiet finally overrides both.
            change = over > halfKnee ? slope * over : change;
            change = quiet != 0 ? none : change;
            // A lane is changing where it is not quiet and its change is non-zero, or in every
            // non-quiet lane when every is set.
            const auto changing = ~quiet & ((change != 0.0f) | every);

            std::memcpy (changesOut, &change, sizeof change);

            // A lane's lowest byte is 0 or 1 (little-endian): those bytes are the flags.
            const auto lowBytes = (ByteLanes) (changing & 1);
            const Bytes flags = __builtin_shufflevector (lowBytes, lowBytes, 0, 4, 8, 12);
            std::memcpy (changingOut, &flags, sizeof flags);

            // decibels != decibels is true only for NaN; non-quiet lanes that have one build up in
            // missing over the whole run.
            missing |= ~quiet & __builtin_convertvector(decibels != decibels, Masks);
        }

        Doubles threshold, knee, quietLevel;
        Floats halfKnee, slope, halfSlope;
        Masks every;
    };

    [[gnu::always_inline]] inline bool noneOf (const Masks& lanes) noexcept
    {
        int any = 0;

        for (int k = 0; k < width; ++k)
            any |= lanes[k];

        return any == 0;
    }

    template <bool withKnee>
    [[gnu::always_inline]] inline bool changesInRun (const CompressorGainLaw& settings, const double* levels,
                                                     const double* decibels, float* changes, bool* changing,
                                                     int numSamples) noexcept
    {
        const Lanes law (settings);
        Masks missing {};
        int i = 0;

        for (; i + width <= numSamples; i += width)
            law.changes<withKnee> (levels + i, decibels + i, changes + i, changing + i, missing);

        if (i < numSamples)
        {
            // The tail through the same steps, padded with quiet levels.
            const auto count = numSamples - i;
            // The padding lanes hold level 0 and dB 0; their results are worked out but not copied
            // back, and a dB of 0 is never NaN, so they cannot mark missing.
            double levelTail[width] {}, decibelTail[width] {};
            float changeTail[width];
            bool changingTail[width];
            std::memcpy (levelTail, levels + i, sizeof (double) * (size_t) count);
            std::memcpy (decibelTail, decibels + i, sizeof (double) * (size_t) count);
            law.changes<withKnee> (levelTail, decibelTail, changeTail, changingTail, missing);
            std::memcpy (changes + i, changeTail, sizeof (float) * (size_t) count);
            std::memcpy (changing + i, changingTail, sizeof (bool) * (size_t) count);
        }

        return noneOf (missing);
    }

    [[gnu::always_inline]] inline bool noneAtOrAbove (double bound, const double* levels, int numSamples) noexcept
    {
        typedef long long Longs __attribute__ ((vector_size (8 * width)));
        const auto bounds = bound - Doubles {};
        Longs loud {};
        int i = 0;

        for (; i + width <= numSamples; i += width)
        {
            Doubles some;
            std::memcpy (&some, levels + i, sizeof some);
            // ~(some < bounds) flags lanes at or above bound, and also NaN levels, because NaN <
            // bound is false.
            loud |= (Longs) ~(some < bounds);
        }

        bool tail = false;

        // The same test for the 0 to 3 leftover levels: a NaN counts as not quiet.
        for (; i < numSamples; ++i)
            tail = tail || ! (levels[i] < bound);

        long long any = 0;

        for (int k = 0; k < width; ++k)
            any |= loud[k];

        return any == 0 && ! tail;
    }

    // The narrow form: the law of one level at a time.
    bool changesOneByOne (const CompressorGainLaw& law, const double* levels, const double* decibels, float* changes,
                          bool* changing, int numSamples) noexcept
    {
        bool complete = true;

        for (int i = 0; i < numSamples; ++i)
        {
            // complete becomes false at the first level the law does not count as quiet whose dB
            // value is NaN.
            complete = complete && (law.isQuiet (levels[i]) || decibels[i] == decibels[i]);
            changing[i] = law.changes (levels[i], decibels[i], changes[i]);
        }

        return complete;
    }

#if TARNWELL_HAS_WIDE_FORMS
    TARNWELL_WIDE_FORM bool changesOf (const CompressorGainLaw& law, const double* levels, const double* decibels,
                                       float* changes, bool* changing, int numSamples) noexcept
    {
        // With a half-width of 0 no level lies within the knee: over > -0
        // fails wherever over > 0 does.
        if (law.halfKnee != 0.0f)
            return changesInRun<true> (law, levels, decibels, changes, changing, numSamples);

        return changesInRun<false> (law, levels, decibels, changes, changing, numSamples);
    }

    TARNWELL_WIDE_FORM bool quietThroughout (double bound, const double* levels, int numSamples) noexcept
    {
        return noneAtOrAbove (bound, levels, numSamples);
    }
#endif

    TARNWELL_NARROW_FORM bool changesOf (const CompressorGainLaw& law, const double* levels, const double* decibels,
                                         float* changes, bool* changing, int numSamples) noexcept
    {
        return changesOneByOne (law, levels, decibels, changes, changing, numSamples);
    }

    TARNWELL_NARROW_FORM bool quietThroughout (double bound, const double* levels, int numSamples) noexcept
    {
        bool quiet = true;

        // A NaN level fails the test; an empty block counts as quiet.
        for (int i = 0; i < numSamples; ++i)
            quiet = quiet && levels[i] < bound;

        return quiet;
    }
}

bool CompressorGainLaw::allQuiet (const double* levels, int numSamples) const noexcept
{
    // With everyLevelChanges set, no block counts as quiet.
    return ! everyLevelChanges && quietThroughout (quietLevel, levels, numSamples);
}

bool CompressorGainLaw::changesOf (const double* levels, const double* decibels, float* changes, bool* changing,
                                   int numSamples) const noexcept
{
    // The leading :: calls the free function from the unnamed namespace, not this member.
    return ::changesOf (*this, levels, decibels, changes, changing, numSamples);
}
