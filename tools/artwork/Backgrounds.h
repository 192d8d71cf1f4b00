#pragma once

#include "Palette.h"

/** The panel's backgrounds in both layouts, and the overlay shown for a mono input. */
namespace backgrounds
{
    juce::Image panel (const Palette&, int width, int height, bool compact);
    juce::Image monoOverlay (const Palette&, int width, int height);
}
