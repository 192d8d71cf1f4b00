#include "dsp/MSmoother.h"

void MSmoother::prepare (const juce::dsp::ProcessSpec& newSpec) noexcept
{
    spec = newSpec;
    // The step goes through single precision, which the glide time depends on.
    step = static_cast<double> (static_cast<float> (juce::jlimit (minimum, maximum, amount)));
}
