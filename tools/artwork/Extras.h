#pragma once

#include <juce_graphics/juce_graphics.h>

/** The star field of the dark theme and the product logo. */
namespace extras
{
    juce::Image starField (int width, int height, int frames);
    juce::Image logo (int size);
}
