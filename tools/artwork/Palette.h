#pragma once

#include <juce_graphics/juce_graphics.h>

#include "resources/ArtworkInventory.h"

/** The colours of one theme. Shared pictures are drawn with the dark palette:
    they sit on the header bar or carry their own dark body, which reads on both
    backgrounds.
*/
struct Palette
{
    // clang-format off
    juce::Colour panelTop, panelBottom;   // the main face
    juce::Colour plate, plateEdge;        // raised section plates
    juce::Colour groove, grooveEdge;      // recessed tracks
    juce::Colour header, headerEdge;      // the bar along the top, the same in both themes
    // clang-format on
    juce::Colour text, textDim, textOnHeader;
    juce::Colour accent, accentGlow; // values, pointers, lit parts
    juce::Colour knobTop, knobBottom, knobRim, knobCap, pointer;
    juce::Colour meterFace, meterInk, meterRed;
    juce::Colour input, output, reduction, detent;

    static const Palette& get (artwork::Theme);
};
