#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/MCompressor_v2.h"

namespace
{
    // Drives the detector with a steady level through an instantaneous follower.
    float gainChangeAt (double levelDb, double thresholdDb, double ratio, double kneeDb)
    {
        MCompressor_v2<double> detector;
        detector.prepare ({ 48000.0, 512, 1 });
        detector.setThreshold (thresholdDb);
        detector.setRatio (ratio);
        detector.setKnee (kneeDb);
        detector.setAttack (0.0);
        detector.setRelease (0.0);

        const auto x = std::pow (10.0, levelDb / 20.0);
        const auto y = detector.processSample (x, 1.0);
        EXPECT_FLOAT_EQ ((float) y, std::pow (10.0f, detector.gainDb / 20.0f));
        return detector.gainDb;
    }
}

TEST (MCompressor_v2, GainChangeFollowsKneeAndRatioWithoutARangeFloor)
{
    struct Case
    {
        double levelDb, thresholdDb, ratio, kneeDb;
        float expected;
    };
    const Case cases[] = {
        { -20.0, -20.0, 4.0, 0.0, 0.0f },
        { -19.0, -20.0, 4.0, 0.0, -0.75f },
        { -23.0, -20.0, 4.0, 6.0, 0.0f },
        { -20.0, -20.0, 4.0, 6.0, -0.5625f },
        { -14.0, -20.0, 4.0, 6.0, -4.5f },
        { 0.0, -20.0, 1.0, 0.0, 0.0f },
        { 0.0, -80.0, 1000.0, 0.0, -79.92f }, // beyond 50 dB: no floor here
    };

    for (const auto& c : cases)
        EXPECT_NEAR (gainChangeAt (c.levelDb, c.thresholdDb, c.ratio, c.kneeDb), c.expected, 2e-4)
            << c.levelDb << " dB into " << c.thresholdDb << " dB, " << c.ratio << ":1, knee " << c.kneeDb;
}

TEST (MCompressor_v2, PrepareClearsTheFollowerAndSettersKeepCoefficientsCurrent)
{
    MCompressor_v2<double> detector;
    detector.prepare ({ 44100.0, 512, 1 });
    detector.processSample (1.0, 1.0);
    EXPECT_GT (detector.follower.envelope, 0.0f);

    detector.setAttack (10.0);
    EXPECT_DOUBLE_EQ (detector.follower.attackCoefficient, std::exp (detector.follower.coefficientScale / 10.0));
    detector.setRelease (0.0005);
    EXPECT_EQ (detector.follower.releaseCoefficient, 0.0);

    detector.prepare ({ 96000.0, 512, 1 });
    EXPECT_EQ (detector.follower.envelope, 0.0f);
    EXPECT_DOUBLE_EQ (detector.follower.attackCoefficient, std::exp (-2.0 * juce::MathConstants<double>::pi * 1000.0 / 96000.0 / 10.0));
}

TEST (MCompressor_v2, LevelsAroundTheKneesLowerEdgeGiveTheLogarithmsGainToTheBit)
{
    // The gain computer written out with its logarithm taken for every level.
    const auto withLogarithm = [] (double level, double threshold, double ratio, double knee) {
        const auto levelDb = level > 0.0 ? std::max (20.0 * std::log10 (level), -100.0) : -100.0;
        const auto slope = (float) (1.0 / ratio - 1.0);
        const auto halfKnee = (float) (knee * 0.5);
        const auto over = (float) (levelDb - threshold);

        if (over > halfKnee)
            return slope * over;

        if (over > -halfKnee)
        {
            const auto rise = halfKnee + over;
            return (float) ((double) (rise * rise * (slope * 0.5f)) / knee);
        }

        return 0.0f;
    };

    struct Case
    {
        double thresholdDb, ratio, kneeDb;
    };

    // Hard and soft knees, a knee that reaches the -100 dB floor, and a
    // negative knee, whose edges lie the other way round.
    const Case cases[] = { { -20.0, 4.0, 0.0 }, { -30.0, 2.5, 6.0 }, { -0.5, 10.0, 1.0 }, { -95.0, 3.0, 10.0 }, { -98.6, 4.0, 0.0 }, { -40.0, 4.0, -6.0 } };

    for (const auto& c : cases)
    {
        MCompressor_v2<double> detector;
        detector.prepare ({ 48000.0, 512, 1 });
        detector.setThreshold (c.thresholdDb);
        detector.setRatio (c.ratio);
        detector.setKnee (c.kneeDb);
        detector.setAttack (0.0);
        detector.setRelease (0.0);

        const auto edgeDb = c.thresholdDb - std::abs (c.kneeDb) / 2.0;

        // Fine steps through the 1 dB margin below the edge and beyond it both
        // ways, and levels the floor and a silent detector give.
        std::vector<double> inputs = { 0.0, 1.0e-300, 1.0e-6 };

        for (double db = edgeDb - 3.0; db <= edgeDb + 1.0; db += 0.001)
            inputs.push_back (std::pow (10.0, db / 20.0));

        for (const auto x : inputs)
        {
            detector.processSample (x, 1.0);
            const auto level = std::sqrt (x * x);
            ASSERT_EQ (detector.gainDb, withLogarithm (level, c.thresholdDb, c.ratio, c.kneeDb))
                << "level " << 20.0 * std::log10 (level) << " dB into " << c.thresholdDb << " dB, knee " << c.kneeDb;
        }
    }
}

TEST (MCompressor_v2, DetectorsSideBySideEndEachBlockWhereEachAloneWould)
{
    // A hard and a soft knee that the signal crosses, a ratio of 1 and a
    // threshold the signal never reaches; blocks shorter and longer than the
    // followers' runs, one of a single sample. Four detectors side by side,
    // and three; in one block a sample too loud for any level drives the
    // second detector's follower out of the finite numbers and back to rest.
    struct Setting
    {
        double thresholdDb, ratio, kneeDb, attackMs, releaseMs;
    };

    const Setting settings[] = { { -20.0, 4.0, 0.0, 1.0, 30.0 },
                                 { -26.0, 2.0, 12.0, 5.0, 80.0 },
                                 { -20.0, 1.0, 0.0, 24.1, 5.3 },
                                 { 10.0, 3.0, 6.0, 0.5, 10.0 } };
    constexpr int maxCount = 4;

    for (int count : { 4, 3 })
    {
        MCompressor_v2<double> together[maxCount], alone[maxCount];

        for (int k = 0; k < count; ++k)
            for (auto* detector : { &together[k], &alone[k] })
            {
                detector->prepare ({ 48000.0, 512, 1 });
                detector->setThreshold (settings[k].thresholdDb);
                detector->setRatio (settings[k].ratio);
                detector->setKnee (settings[k].kneeDb);
                detector->setAttack (settings[k].attackMs);
                detector->setRelease (settings[k].releaseMs);
            }

        juce::Random random (7);
        int offset = 0;
        float deepest[maxCount] {};

        for (int length : { 16, 1, 63, 64, 65, 200, 16, 16 })
        {
            std::vector<double> inputs[maxCount];

            // Bursts from about -60 dB to 0 dB, so the levels rise and fall through the knees.
            for (int k = 0; k < count; ++k)
                for (int i = 0; i < length; ++i)
                {
                    const auto loudness = 0.5 + 0.5 * std::sin (0.01 * (offset + i) + k);
                    inputs[k].push_back ((2.0 * random.nextDouble() - 1.0) * loudness * loudness);
                }

            if (length == 63)
                inputs[1][20] = 1.0e300;

            offset += length;

            MCompressor_v2<double>* compressors[maxCount];
            const double* detectors[maxCount];

            for (int k = 0; k < count; ++k)
            {
                compressors[k] = &together[k];
                detectors[k] = inputs[k].data();

                for (const auto x : inputs[k])
                    alone[k].processSample (x, 1.0);
            }

            MCompressor_v2<double>::detectSideBySide (compressors, detectors, count, length);

            for (int k = 0; k < count; ++k)
            {
                ASSERT_EQ (together[k].gainDb, alone[k].gainDb)
                    << count << " detectors, detector " << k << ", block of " << length;
                ASSERT_EQ (together[k].follower.envelope, alone[k].follower.envelope)
                    << count << " detectors, detector " << k;
                deepest[k] = std::min (deepest[k], together[k].gainDb);
            }
        }

        // The signal reached the two knees, so their gains were computed, not skipped.
        EXPECT_LT (deepest[0], 0.0f);
        EXPECT_LT (deepest[1], 0.0f);
    }
}
