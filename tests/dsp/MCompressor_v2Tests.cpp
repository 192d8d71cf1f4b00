#include <gtest/gtest.h>

#include <cmath>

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
