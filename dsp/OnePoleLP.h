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
    float block (float d) noexcept
    {
        // a·z in single precision, the sum in double, the state back in single.
        state = static_cast<float> (static_cast<double> (coefficient * state)
                                    + (1.0 - static_cast<double> (coefficient)) * static_cast<double> (d));

        // A state that is no longer finite would keep the output silent for good.
        if (! std::isfinite (state))
            state = 0.0f;

        return d - state;
    }

    stk::Stk& context;
    float coefficient = 1.0f;
    float state = -0.25904271f;
};
