/*
 * Computes the pole as exp(-2π·fc / sampleRate); for example, 1000 Hz at 48 kHz gives about 0.877.
 */
#include "dsp/OnePoleLP.h"

#include <cmath>

#include <juce_core/juce_core.h>

OnePoleLP::~OnePoleLP() = default;

void OnePoleLP::setCutoff (float fc)
{
    coefficient = static_cast<float> (std::exp (-2.0 * juce::MathConstants<double>::pi * static_cast<double> (fc) / context.sampleRate));
}
