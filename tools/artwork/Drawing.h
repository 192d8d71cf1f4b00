#pragma once

#include <juce_graphics/juce_graphics.h>

#include "Palette.h"

#include <functional>

/** Small drawing helpers shared by every painter. */
namespace drawing
{
    /** Draws a vertical film strip: the callback paints frame i (clipped and with
        the origin at the frame's top-left) given i and the proportion i / (n - 1). */
    juce::Image strip (int width, int height, int frames,
                       const std::function<void (juce::Graphics&, int index, float proportion)>& paintFrame);

    void fillVertical (juce::Graphics&, juce::Rectangle<float>, juce::Colour top, juce::Colour bottom, float corner);
    void softShadow (juce::Graphics&, juce::Rectangle<float>, float corner, float spread, float alpha);
    void glowDot (juce::Graphics&, juce::Point<float> centre, float radius, juce::Colour);

    /** A raised knob body with a bevelled cap. */
    void knobBody (juce::Graphics&, const Palette&, juce::Point<float> centre, float radius);

    /** A key of the header style: dark, with an LED on its left and a label. */
    void headerKey (juce::Graphics&, juce::Rectangle<float>, const juce::String& label, bool on,
                    juce::Colour ledColour, bool withLed = true);

    void led (juce::Graphics&, juce::Point<float> centre, float radius, juce::Colour colour, bool on);
}
