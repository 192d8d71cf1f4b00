#pragma once

#include <cmath>

#include "dsp/DSPClient.h"
#include "dsp/Stk.h"

/** The one-pole low-pass whose output a saturator subtracts to remove the DC
    its sine stages add. It starts at the stage cascade's output for silence,
    so a silent input leaves it at rest.
*/
class OnePoleLP : public stk::DSPClient
{
public:
    explicit OnePoleLP (stk::Stk& sharedContext) : context (sharedContext) {}
    ~OnePoleLP() override;

    /** Pole from the context's current rate, kept in single precision. */
    void setCutoff (float fc);

    /** One low-pass step on d; returns the DC-blocked value d - z. */
    float block (float d) noexcept { return blockWith (state, coefficient, d); }

    /** block() on a state and pole held elsewhere, as a caller stepping
        several blockers side by side keeps them: in registers of its own. */
    static float blockWith (float& z, float a, float d) noexcept
    {
        // a·z in single precision, the sum in double, the state back in single.
        z = static_cast<float> (static_cast<double> (a * z) + (1.0 - static_cast<double> (a)) * static_cast<double> (d));

        // A state that is no longer finite would keep the output silent for good.
        if (! std::isfinite (z))
            z = 0.0f;

        return d - z;
    }

    stk::Stk& context;
    float coefficient = 1.0f;
    float state = -0.25904271f;
};
