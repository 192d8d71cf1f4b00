#pragma once

#include <cmath>
#include <limits>

/** The follower level under which a compressor's gain computer surely gives
    0 dB, so its logarithm need not be taken. Kept for the last threshold and
    knee asked about: both change far less often than blocks come. */
class QuietLevelBound
{
public:
    double levelFor (double threshold, float halfKnee) noexcept
    {
        if (threshold != lastThreshold || halfKnee != lastHalfKnee)
        {
            lastThreshold = threshold;
            lastHalfKnee = halfKnee;

            // Under this level the follower is at least 1 dB below the knee,
            // far more than the logarithm's rounding, and the single-precision
            // difference rounds no higher than the knee's edge: no branch of
            // the gain computer is taken. Where the -100 dB floor or a
            // negative knee could make that untrue, the bound is 0 and nothing
            // is skipped.
            const auto boundDb = threshold - (double) halfKnee - 1.0;
            level = (halfKnee >= 0.0f && boundDb > -99.0) ? std::pow (10.0, boundDb / 20.0) : 0.0;
        }

        return level;
    }

private:
    double lastThreshold = std::numeric_limits<double>::quiet_NaN();
    float lastHalfKnee = std::numeric_limits<float>::quiet_NaN();
    double level = 0.0;
};
