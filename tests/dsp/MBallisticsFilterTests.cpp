/*
 * Checks the peak follower's coefficient formula and per-channel attack and release, then the
 * single-precision RMS follower MBallisticsFilter_v2. Expected coefficients follow
 * exp(−2π·tauFactor/(rate·ms)) with a default factor of 100, so 1 ms at 48 kHz gives
 * exp(−2π·100/48000). Times under 0.001 ms, including zero, give a coefficient of 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SignalTestUtils.h"
#include "dsp/MBallisticsFilter.h"
#include "dsp/MCompressor_v2.h"

namespace
{
    using testsignal::specAt;

}

TEST (MBallisticsFilter, CoefficientsFollowRateTauFactorAndTheMinimumTime)
{
    MBallisticsFilter<double> constructed;
    EXPECT_DOUBLE_EQ (constructed.attackCoefficient, 0.867621256485914);
    EXPECT_DOUBLE_EQ (constructed.releaseCoefficient, 0.9985810077229547);

    struct Case
    {
        double rate, timeMs, expected;
    };
    // At 44.1 kHz and 1 ms the exponent is −2π·100/44100 ≈ −0.01425, giving about 0.98585; 200 ms
    // divides that exponent by 200.
    const Case cases[] = {
        { 44100.0, 1.0, 0.9858534308027079 },
        { 44100.0, 2.0, 0.9929015212007221 },
        { 44100.0, 200.0, 0.9999287646087082 },
        { 44100.0, 0.001, 6.491605757615353e-07 }, // exactly at the cut-off still follows the formula
        { 44100.0, 0.0009999, 0.0 }, // below it the follower is instantaneous
        { 48000.0, 1.0, std::exp (-2.0 * juce::MathConstants<double>::pi * 100.0 / 48000.0) },
        { 48000.0, 100.0, std::exp (-2.0 * juce::MathConstants<double>::pi * 100.0 / 48000.0 / 100.0) },
        { 48000.0, 0.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        MBallisticsFilter<double> filter;
        filter.prepare (specAt (c.rate));
        filter.setAttackTime (c.timeMs);
        filter.setReleaseTime (c.timeMs);
        EXPECT_DOUBLE_EQ (filter.attackCoefficient, c.expected) << c.rate << " Hz, " << c.timeMs << " ms";
        EXPECT_DOUBLE_EQ (filter.releaseCoefficient, c.expected) << c.rate << " Hz, " << c.timeMs << " ms";
    }

    MBallisticsFilter<double> filter;
    filter.prepare (specAt (44100.0));
    // setTauFactor clamps to 10..1000, and changing the factor recomputes the attack coefficient
    // from the stored time.
    filter.setTauFactor (5.0f);
    EXPECT_EQ (filter.tauFactor, 10.0f);
    filter.setTauFactor (2000.0f);
    EXPECT_EQ (filter.tauFactor, 1000.0f);
    // ten times the tau factor: the 1 ms attack behaves like 0.1 ms at factor 100
    EXPECT_DOUBLE_EQ (filter.attackCoefficient, std::exp (-0.14247585730565955));
}

TEST (MBallisticsFilter, FollowsPeaksPerChannelAndRecoversFromNonFiniteInput)
{
    MBallisticsFilter<double> filter;
    filter.prepare (specAt (44100.0));
    ASSERT_EQ (filter.envelope.size(), 2u);

    // The attack step is a·env + (1−a)·|x| and the release step r·env + (1−r)·|x|, both starting
    // from an envelope of 0.
    const double a = filter.attackCoefficient;
    const double r = filter.releaseCoefficient;

    EXPECT_DOUBLE_EQ (filter.processSample (0, -1.0), 1.0 - a); // rectified, attack
    EXPECT_DOUBLE_EQ (filter.processSample (0, 0.0), (1.0 - a) * r); // release
    EXPECT_EQ (filter.envelope[1], 0.0); // channels are independent

    const auto held = filter.envelope[0];
    EXPECT_DOUBLE_EQ (filter.processSample (0, held), held); // a tie releases toward itself

    // A NaN or infinite input resets that channel's envelope to 0, so the next finite sample
    // starts a fresh attack.
    filter.processSample (1, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (filter.envelope[1], 0.0);
    filter.processSample (1, std::numeric_limits<double>::infinity());
    EXPECT_EQ (filter.envelope[1], 0.0);
    EXPECT_DOUBLE_EQ (filter.processSample (1, 0.5), 0.5 * (1.0 - a));
}

TEST (MBallisticsFilter_v2, IsAnRmsFollowerWithTauFactorThousandInSinglePrecision)
{
    MBallisticsFilter_v2 follower;
    EXPECT_DOUBLE_EQ (follower.attackCoefficient, 0.867621256485914);

    follower.prepare (44100.0);
    // With tau factor 1000, a 1 ms attack at 44.1 kHz gives exp(−2π·1000/44100); the release
    // exponent is a hundredth of that.
    const auto scale = -2.0 * juce::MathConstants<double>::pi * 1000.0 / 44100.0;
    EXPECT_DOUBLE_EQ (follower.attackCoefficient, std::exp (scale));
    EXPECT_DOUBLE_EQ (follower.releaseCoefficient, std::exp (scale / 100.0));

    follower.setAttackTime (0.0); // instantaneous: the level is |x|
    EXPECT_DOUBLE_EQ (follower.processSample (-0.5), 0.5);
    // The envelope holds the mean square, 0.25 for an input of 0.5, and processSample returns its
    // square root.
    EXPECT_EQ (follower.envelope, 0.25f);

    // The level is taken before the state is narrowed to float.
    const double r = follower.releaseCoefficient;
    // 0.1 is below the held level, so the release step blends squares: 0.01 + r·(0.25 − 0.01).
    const auto expected = std::sqrt (0.01 + r * (0.25 - 0.01));
    EXPECT_DOUBLE_EQ (follower.processSample (0.1), expected);
    EXPECT_EQ (follower.envelope, (float) (expected * expected));

    follower.processSample (std::numeric_limits<double>::infinity());
    EXPECT_EQ (follower.envelope, 0.0f);
}
