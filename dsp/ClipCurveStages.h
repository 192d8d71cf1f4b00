#pragma once

/** The clip curve's three stages on samples already limited to [-1, 1], as
    EngineKernels::clipStages describes them, for the vector kernel sets:
    built for the widest registers the processor runs, every form giving the
    same samples. */
void clipCurveStages (const float* in, float* out, int numSamples) noexcept;
