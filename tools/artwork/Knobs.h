#pragma once

#include "Geometry.h"
#include "Palette.h"

/** Rotary knobs, curved faders, their detent pictures and the small inline
    value bars of the header. */
namespace knobs
{
    struct RoundKnob
    {
        juce::Point<float> centre; // in frame pixels
        float radius;
        // clang-format off
        bool bipolar;                // the value arc grows from the top
        int steps;                   // positions marked on the ring, 0 for a continuous knob
        float detent;                // proportion of the resting value
        // clang-format on
    };

    /** The round knobs by picture, in frame pixels. */
    RoundKnob roundKnobFor (artwork::Picture);

    juce::Image roundKnobStrip (const Palette&, int width, int height, int frames, const RoundKnob&);
    juce::Image roundKnobDetent (const Palette&, int width, int height, const RoundKnob&);

    struct Fader
    {
        const geometry::CurveTrack* curve;
        float grooveWidth;
        float thumbRadius;
        std::vector<float> stops; // thumb positions of a stepped fader, empty when continuous
    };

    Fader faderFor (artwork::Picture);

    juce::Image faderStrip (const Palette&, int width, int height, int frames, const Fader&, bool lit);

    /** The proportions at which the knee fader's five steps sit: nearest to the
        step labels, which the panel places beside the fader. */
    const std::vector<float>& kneeStops();

    /** Step-label centres of the knee fader, as fractions of its frame. */
    const std::vector<juce::Point<float>>& kneeLabelFractions();

    juce::Image inlineBarStrip (int width, int height, int frames, const juce::String& caption, bool growsFromRight);
}
