#pragma once

#include <juce_dsp/juce_dsp.h>

/** Glides one filter coefficient towards its target, one sample at a time, so
    that moving a frequency or a gain never clicks.

    The step is a fixed fraction of the remaining distance per sample, so a
    coefficient reaches 1/e of a step change after about 1000 samples whatever
    the sample rate; within `minimum` of the target it lands exactly on it.
*/
class MSmoother
{
public:
    MSmoother() = default;
    ~MSmoother() = default;

    /** Stores the processing set-up and derives the per-sample step from `amount`. */
    void prepare (const juce::dsp::ProcessSpec& newSpec) noexcept;

    /** One sample towards target; returns the new current value. */
    double process (double target) noexcept { return advance (current, target, step, minimum); }

    /** The glide itself, for callers that keep the current value in a register. */
    static double advance (double& value, double target, double stepSize, double snapDistance) noexcept
    {
        value += (target - value) * stepSize;

        if (std::abs (target - value) < snapDistance)
            value = target;

        return value;
    }

    juce::dsp::ProcessSpec spec { 44100.0, 256, 1 };
    double current = 0.0;
    double amount = 0.001;
    double step = 0.0;
    // Single-precision literals widened to double, kept as they are on purpose.
    double minimum = static_cast<double> (1.0e-6f);
    double maximum = static_cast<double> (0.9f);
};
