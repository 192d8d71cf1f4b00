#pragma once

#include <juce_graphics/juce_graphics.h>

#include "resources/ArtworkInventory.h"

/** Draws one embedded picture from its inventory entry. */
struct ArtPainter
{
    static juce::Image paint (const artwork::ImageEntry&);
};
