#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The editor's knob: a slider whose mouse-sensitive area can be narrowed to
    what its picture shows, so knobs whose bounds overlap on the skin react only
    where they are drawn. Fractions are of the knob's current width (x) and
    height (y); the owner sets the fields once, before the knob is shown.
*/
class MSlider : public juce::Slider
{
public:
    MSlider() = default;
    ~MSlider() override = default;

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override { juce::Slider::paint (g); }

    enum HitShapes
    {
        wholeBounds = 0,
        rectangle = 1,
        circle = 2,
        curve = 4
    };

    // Circle (shape 2): centre in multiples of half the size, radius as a
    // fraction of the smaller half.
    juce::Point<float> circleCentre { 1.0f, 1.0f };
    float circleRadius = 1.0f;

    // Curve (shape 4): non-zero picks the right-edge defaults; the stroke is
    // this fraction of the width thick.
    float mirrorCurve = 0.0f;
    float curveWidth = 0.0f;

    int hitShape = wholeBounds;
    juce::Rectangle<float> hitRect { 0.0f, 0.0f, 1.0f, 1.0f };

    /** Start, first control, second control and end point as x, y pairs; a
        negative fraction takes the default of its coordinate. */
    std::array<float, 8> curvePoints { 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f };

    /** The text-box area under the knob that shapes 2 and 4 accept as well. */
    juce::Rectangle<float> extraRect { 0.1f, 0.8f, 0.8f, 0.2f };

private:
    static bool inFraction (const juce::Rectangle<float>& fraction, float x, float y, float w, float h);
    bool onCurve (float x, float y, float w, float h) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MSlider)
};
