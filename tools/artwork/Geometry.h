#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

/** Shapes shared by the control pictures and the backgrounds, so that scales
    printed on a background line up with the pointers drawn in the strips. All
    coordinates are pixels of a picture; the backgrounds use two pixels per
    design unit, as the strips do. */
namespace geometry
{
    constexpr float pi = juce::MathConstants<float>::pi;

    /** Angle of a rotary pointer, clockwise from straight up, over a 270 degree sweep. */
    inline float knobAngle (float proportion) noexcept
    {
        return (-0.75f + 1.5f * proportion) * pi;
    }

    inline juce::Point<float> polar (juce::Point<float> centre, float radius, float angle) noexcept
    {
        return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
    }

    /** A fader that runs along a cubic curve (the control's hit band), sampled
        by arc length so that equal value steps move the thumb equal distances. */
    class CurveTrack
    {
    public:
        /** Control points as fractions of the frame; the value runs from the
            point at tLow to the point at tHigh. */
        CurveTrack (std::array<juce::Point<float>, 4> fractions, float tLow, float tHigh, float frameAspect);

        juce::Point<float> at (float proportion, juce::Rectangle<float> frame) const;
        juce::Point<float> normalAt (float proportion, juce::Rectangle<float> frame, bool outward) const;
        juce::Path path (juce::Rectangle<float> frame, float fromProportion = 0.0f, float toProportion = 1.0f) const;

        /** The proportion whose point lies nearest to a point of the frame. */
        float nearest (juce::Point<float> point, juce::Rectangle<float> frame) const;

    private:
        juce::Point<float> bezier (float t) const noexcept;
        float tFor (float proportion) const noexcept;

        std::array<juce::Point<float>, 4> p;
        std::vector<float> lengths; // cumulative, normalised to 1
        float tLow, tHigh;
    };

    // The curves of the panel's fader-like controls, in frame fractions.
    // clang-format off
    const CurveTrack& attackCurve();    // the left crescent, bulging left, minimum at the bottom
    const CurveTrack& releaseCurve();   // the right crescent, bulging right
    const CurveTrack& kneeCurve();
    const CurveTrack& linkCurve();      // a shallow smile, minimum at the left
    const CurveTrack& dynamicsCurve();  // the same smile on a wider frame
    const CurveTrack& archCurve();      // side-chain filter in the full layout
    // clang-format on

    /** Knob position of a value on a skewed range, as the slider maps it. */
    inline float proportionOf (float value, float minimum, float maximum, float skew = 1.0f) noexcept
    {
        const auto linear = (value - minimum) / (maximum - minimum);
        return skew == 1.0f ? linear : std::pow (juce::jlimit (0.0f, 1.0f, linear), skew);
    }
}
