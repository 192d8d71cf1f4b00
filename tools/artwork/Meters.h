#pragma once

#include "Palette.h"

/** The input/output meter (faces, needles, bar, LEDs, captions) and the two
    small gain-reduction meters. */
namespace meters
{
    juce::Image face (const Palette&, int width, int height, bool gainReduction);
    juce::Image needle (const Palette&, int width, int height, int frames, juce::Colour, bool gainReduction);
    juce::Image trimmedInputBar (int width, int height, int frames);
    juce::Image peakLeds (int width, int height, int frames);
    juce::Image caption (const Palette&, int width, int height, bool stereo);
    juce::Image sectionGrRing (const Palette&, int width, int height, int frames);
    juce::Image outputGrBar (int width, int height, int frames);

    /** Where a level in dB sits on the level scale, 0 to 1 (the meter's own mapping). */
    float levelProportion (float dB);

    /** Where a gain reduction in dB sits on the gain-reduction scale, 0 to 1. */
    float reductionProportion (float dB);
}
