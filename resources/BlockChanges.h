#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where one image differs from another of the same size, in square blocks:
    the art's frame packs store an animation's steps this way, and the player
    finds the tiles it copies with it.
*/
class BlockChanges
{
public:
    /** Blocks of tile x tile pixels in which any pixel differs, joined where they
        touch; the whole of both when the sizes or formats differ. */
    static juce::RectangleList<int> compare (const juce::Image& a, const juce::Image& b, int tile = 8);
};
