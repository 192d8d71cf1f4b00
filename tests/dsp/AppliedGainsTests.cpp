/*
 * Checks that AppliedGains multiplies each sample by its gain, both into a separate buffer and in
 * place, and records the lowest and highest of the gains other than 1, plus a cut flag. In the
 * cases, zero, negative and NaN gains set the flag without entering the extremes. A final pair of
 * calls shows that the notes build up across calls on one object.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "dsp/AppliedGains.h"

TEST (AppliedGains, AppliesEachGainAndNotesTheExtremesOfThoseThatMoved)
{
    // Expected lowest when no gain counts is the largest double, paired with a highest of 0.
    constexpr auto none = std::numeric_limits<double>::max();

    struct Case
    {
        std::vector<double> gains;
        double lowest, highest;
        bool cut;
    };
    const Case cases[] = {
        { { 1.0, 1.0, 1.0, 1.0, 1.0 }, none, 0.0, false }, // gains of 1 move nothing
        { { 1.0, 0.5, 0.25, 1.0, 0.75, 1.0, 1.0, 1.0, 0.125 }, 0.125, 0.75, false }, // the lowest in the tail
        { { 1.0, 2.0, 1.0, 1.0, 1.5, 1.0, 1.0, 1.0, 1.0 }, 1.5, 2.0, false },
        { { 0.5, 1.0, 0.0, 1.0, 1.0 }, 0.5, 0.5, true }, // a gain of 0 cuts
        { { 1.0, 1.0, 1.0, 1.0, 1.0, -0.5, 1.0, 1.0 }, none, 0.0, true },
        { { 1.0, std::numeric_limits<double>::quiet_NaN(), 0.9, 1.0, 1.0 }, 0.9, 0.9, true },
        { { 0.3 }, 0.3, 0.3, false }, // a tail alone
    };

    for (const auto& c : cases)
    {
        const auto n = (int) c.gains.size();
        std::vector<double> in, out ((size_t) n), inPlace;

        // Inputs run -0.25, -0.15, -0.05, 0.05 and so on, so samples of both signs meet the gains.
        for (int i = 0; i < n; ++i)
            in.push_back (0.1 * (i + 1) - 0.35);

        inPlace = in;
        AppliedGains applied, appliedInPlace;
        applied.apply (in.data(), c.gains.data(), out.data(), n);
        // Input and output are one buffer here, and the results must match the separate-buffer
        // run.
        appliedInPlace.apply (inPlace.data(), c.gains.data(), inPlace.data(), n);

        for (int i = 0; i < n; ++i)
        {
            const auto expected = in[(size_t) i] * c.gains[(size_t) i];

            // A NaN gain gives a NaN product, which never equals itself, so that sample is not
            // compared.
            if (expected != expected)
                continue;

            EXPECT_EQ (out[(size_t) i], expected) << "sample " << i;
            EXPECT_EQ (inPlace[(size_t) i], expected) << "sample " << i << " in place";
        }

        for (const auto* a : { &applied, &appliedInPlace })
        {
            EXPECT_EQ (a->lowest, c.lowest) << n << " gains";
            EXPECT_EQ (a->highest, c.highest) << n << " gains";
            EXPECT_EQ (a->cut, c.cut) << n << " gains";
        }
    }

    // Notes carry over from one run to the next.
    AppliedGains twice;
    const double quarter[] = { 0.25 }, half[] = { 0.5 }, x[] = { 1.0 };
    double y[1];
    twice.apply (x, half, y, 1);
    twice.apply (x, quarter, y, 1);
    // 0.25 comes from the second call, while 0.5 is kept from the first.
    EXPECT_EQ (twice.lowest, 0.25);
    EXPECT_EQ (twice.highest, 0.5);
}
