#include "dsp/ClipCurveStages.h"

#include "dsp/WideClones.h"

namespace
{
    [[gnu::always_inline]] inline float clipStage (float v) noexcept
    {
        const float square = v * v;
        return (float) ((double) v * (1.5 - 0.5 * (double) square));
    }
}

// A plain loop: each form spreads it over its own registers.
TARNWELL_WIDE_CLONES
void clipCurveStages (const float* in, float* out, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        out[i] = clipStage (clipStage (clipStage (in[i])));
}
