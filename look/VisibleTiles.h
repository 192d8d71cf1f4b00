#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where a mostly clear picture (the stars on their transparent ground) has
    anything to show: the tiles of it holding a pixel that is not wholly
    clear. The renderer blends every pixel of a picture it is given, and
    blending a clear one leaves what lies beneath as it was, so a paint may
    draw such a picture through these tiles alone and show the same.
*/
namespace visibletiles
{
    /** The tiles of `tile` pixels square, from the picture's top left (those
        at its right and bottom edges cut by them), that hold a pixel whose
        bytes are not all zero, joined along each row of tiles. Empty for a
        picture that is not ARGB, or a tile under one pixel. */
    juce::RectangleList<int> of (const juce::Image& picture, int tile);
}
