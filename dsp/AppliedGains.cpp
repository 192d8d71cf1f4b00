/*
 * Multiplies samples by per-sample gains and, across calls, keeps the lowest and highest positive
 * gain other than 1 and whether any gain was 0, negative or NaN. apply copies the running notes
 * into a local Noted, runs one applyAndNote form, and writes the notes back. The extremes
 * therefore build up over blocks until the caller resets the fields. The wide form handles groups
 * of four and hands the 0 to 3 leftover samples to the same one-by-one loop the narrow form uses.
 */
#include "dsp/AppliedGains.h"

#include <cstring>

#include "dsp/WideClones.h"

namespace
{
    struct Noted
    {
        double lowest, highest;
        bool cut;
    };

    // One sample at a time: the narrow form, and the wide form's tail.
    [[gnu::always_inline]] inline void applyOneByOne (const double* in, const double* gains, double* out, int start,
                                                      int numSamples, Noted& noted) noexcept
    {
        for (int i = start; i < numSamples; ++i)
        {
            const auto g = gains[i];
            out[i] = in[i] * g;

            // Which gains moved follows the signal: no branch on it.
            const bool moved = g != 1.0, positive = g > 0.0;
            // Example: gains 1, 0.5, 2, -1 give lowest 0.5 and highest 2 and set cut; the 1 is
            // ignored.
            noted.lowest = moved && positive && g < noted.lowest ? g : noted.lowest;
            noted.highest = moved && positive && g > noted.highest ? g : noted.highest;
            noted.cut = noted.cut || (moved && ! positive);
        }
    }

#if TARNWELL_HAS_WIDE_FORMS
    // Four samples at a time in the compiler's vector types, an AVX2 register
    // of doubles, with one comparison to each choice.
    TARNWELL_WIDE_FORM void applyAndNote (const double* in, const double* gains, double* out, int numSamples,
                                          Noted& noted) noexcept
    {
        constexpr int width = 4;
        typedef double Doubles __attribute__ ((vector_size (8 * width)));

        // x - Doubles {} broadcasts a scalar to all four lanes. noLowest is the incoming lowest,
        // so a lane with no qualifying gain leaves low as it was; for high, 0 plays that part
        // because highest is never below 0.
        const auto one = 1.0 - Doubles {}, zero = Doubles {}, noLowest = noted.lowest - Doubles {};
        auto low = noted.lowest - Doubles {}, high = noted.highest - Doubles {}, cuts = zero;
        int i = 0;

        for (; i + width <= numSamples; i += width)
        {
            Doubles x, g;
            // memcpy loads and stores without needing 32-byte alignment; out may equal in, since
            // each group is read before it is written.
            std::memcpy (&x, in + i, sizeof x);
            std::memcpy (&g, gains + i, sizeof g);
            const Doubles y = x * g;
            std::memcpy (out + i, &y, sizeof y);

            const auto forLow = g != one ? (g > zero ? g : noLowest) : noLowest;
            const auto forHigh = g != one ? (g > zero ? g : zero) : zero;
            low = forLow < low ? forLow : low;
            high = forHigh > high ? forHigh : high;
            // A lane of cuts becomes 1 where a gain moved to 0 or below or is NaN, because NaN !=
            // 1 is true and NaN > 0 is false.
            cuts = g != one ? (g > zero ? cuts : one) : cuts;
        }

        // Folds the four lanes into the scalar notes before the one-by-one loop handles the
        // leftover samples.
        for (int k = 0; k < width; ++k)
        {
            noted.lowest = low[k] < noted.lowest ? low[k] : noted.lowest;
            noted.highest = high[k] > noted.highest ? high[k] : noted.highest;
            noted.cut = noted.cut || cuts[k] != 0.0;
        }

        applyOneByOne (in, gains, out, i, numSamples, noted);
    }
#endif

    TARNWELL_NARROW_FORM void applyAndNote (const double* in, const double* gains, double* out, int numSamples,
                                            Noted& noted) noexcept
    {
        applyOneByOne (in, gains, out, 0, numSamples, noted);
    }
}

void AppliedGains::apply (const double* in, const double* gains, double* out, int numSamples) noexcept
{
    Noted noted { lowest, highest, cut };
    applyAndNote (in, gains, out, numSamples, noted);
    lowest = noted.lowest;
    highest = noted.highest;
    cut = noted.cut;
}
