#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "dsp/CompressorGainLaw.h"
#include "support/NonFinite.h"

namespace
{

    double decibelsOf (double level)
    {
        return level > 0.0 ? std::max (20.0 * std::log10 (level), -100.0) : -100.0;
    }

    bool sameBits (float a, float b)
    {
        return std::memcmp (&a, &b, sizeof a) == 0;
    }
}

TEST (CompressorGainLaw, ARunGivesEachLevelTheBitsOfItsOwnChange)
{
    // Levels across the quiet bound, the knee and far beyond the threshold,
    // with the values where a step might take another course.
    std::vector<double> levels;

    for (double db = -110.0; db <= 30.0; db += 0.37)
        levels.push_back (std::pow (10.0, db / 20.0));

    for (const auto special : { 0.0, -0.5, notANumber<double>, infinity<double>, 1.0e-300, 0.5011872336272722 })
        levels.push_back (special);

    struct Case
    {
        double threshold, knee, ratio;
        bool everyLevelChanges;
    };
    const Case cases[] = {
        { -6.0, 0.0, 4.0, false }, // hard knee: the knee's division left out
        { -20.0, 6.0, 4.0, false },
        { -20.0, 13.7, 1.5, false },
        { -1.0, 0.0, 1000.0, false },
        { -30.0, 3.0, 1.0, false }, // 1:1: no level changes, an infinite one gives a NaN change
        { -10.0, 2.0, 8.0, true }, // a negative range: every level a change, 0 dB included
        { -10.0, -4.0, 8.0, false }, // a negative knee
    };

    for (const auto& c : cases)
    {
        const auto quiet = c.everyLevelChanges ? 0.0 : std::pow (10.0, (c.threshold - c.knee / 2.0 - 1.0) / 20.0);
        const CompressorGainLaw law (c.threshold, c.knee, 1.0 / c.ratio, quiet, c.everyLevelChanges);

        // Quiet levels carry no value in dB; the law must not read one there.
        std::vector<double> decibels;

        for (const auto level : levels)
            decibels.push_back (law.isQuiet (level) ? notANumber<double> : decibelsOf (level));

        // Every length up to past two of the widest registers, so every tail is taken.
        for (const auto length : { 1, 5, 8, 9, 16, 17, 23 })
            for (size_t start = 0; start + (size_t) length <= levels.size(); start += (size_t) length)
            {
                std::vector<float> changes ((size_t) length, 123.0f);
                bool changing[32];
                ASSERT_TRUE (law.changesOf (levels.data() + start, decibels.data() + start, changes.data(), changing, length));

                for (size_t i = 0; i < (size_t) length; ++i)
                {
                    float expected;
                    const bool expectedChanging = law.changes (levels[start + i], decibels[start + i], expected);
                    ASSERT_TRUE (sameBits (changes[i], expected))
                        << "threshold " << c.threshold << ", knee " << c.knee << ", level " << levels[start + i]
                        << ": " << changes[i] << " against " << expected;
                    ASSERT_EQ (changing[i], expectedChanging) << "level " << levels[start + i];
                }
            }
    }
}

TEST (CompressorGainLaw, ARunSaysWhereALevelItNeedsInDecibelsWasNotTaken)
{
    const CompressorGainLaw law (-20.0, 6.0, 0.25, std::pow (10.0, -24.0 / 20.0), false);
    const double levels[] = { 0.001, 0.5, 0.002, 0.003, 0.004, 0.005, 0.006, 0.007, 0.008, 0.7 };
    float changes[10];
    bool changing[10];

    // The quiet levels' values are not read; the loud ones' are.
    const double quietLeftOut[] = { notANumber<double>, -6.0, notANumber<double>, notANumber<double>, notANumber<double>, notANumber<double>, notANumber<double>, notANumber<double>, notANumber<double>, -3.1 };
    EXPECT_TRUE (law.changesOf (levels, quietLeftOut, changes, changing, 10));
    EXPECT_FALSE (changing[0]);
    EXPECT_TRUE (changing[1]);
    EXPECT_EQ (changes[1], -10.5f);

    for (const auto length : { 10, 2 }) // in a full register's worth and in a tail
    {
        double loudLeftOut[10];
        std::copy (std::begin (quietLeftOut), std::end (quietLeftOut), loudLeftOut);
        loudLeftOut[length - 1] = notANumber<double>;
        EXPECT_FALSE (law.changesOf (levels, loudLeftOut, changes, changing, length)) << length;
    }
}
