#pragma once

#include <juce_graphics/juce_graphics.h>

/** Fonts of the artwork, loaded from Debian's DejaVu files so that every build
    draws the same glyphs; the framework's default face stands in when missing. */
struct Typography
{
    static juce::Font bold (float height);
    static juce::Font condensedBold (float height);
    static juce::Font regular (float height);

    /** Text centred on a point, one line, no squeezing. Pictures are drawn on
        several threads and a font face is not safe to share between them, so
        every text goes through here. */
    static void drawCentred (juce::Graphics&, const juce::String&, juce::Point<float> centre,
                             const juce::Font&, juce::Colour);

    static float width (const juce::String&, const juce::Font&);
};
