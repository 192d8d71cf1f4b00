#pragma once

#include <juce_graphics/juce_graphics.h>

/** Review pages of every generated picture: single pictures whole, strips as a
    grid of sampled frames. Not part of the product. */
struct ContactSheet
{
    /** Reads the pictures from pngFolder and writes page-NN.png files; false on failure. */
    static bool render (const juce::File& pngFolder, const juce::File& outputFolder);
};
