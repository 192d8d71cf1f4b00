#pragma once

#include <juce_graphics/juce_graphics.h>

/** The Standalone's icon for the desktop: a knob on a face that is half the
    dark theme's night sky, half the bright theme's panel, with the gain
    arc in the accent colour. Drawn as vectors at each size asked for. */
namespace AppIcon
{
    juce::Image paint (int size);

    /** The sizes the desktop's icon theme holds. */
    const std::vector<int>& sizes();
}
