/*
 * Decides which points of a slider take the mouse, using the shape chosen in hitShape: a
 * rectangle, a circle, or a band along a cubic curve, the last two widened by an extra rectangle.
 * Every shape is given in fractions of the component's size, so it scales with the component.
 */
#include "editor/MSlider.h"

// This is a half-open test: with an x fraction of 0.5 and a width fraction of 0.5 on a 100-wide
// slider, x counts from 50 up to, but not including, 100.
bool MSlider::inFraction (const juce::Rectangle<float>& fraction, float x, float y, float w, float h)
{
    const auto left = fraction.getX() * w;
    const auto top = fraction.getY() * h;
    return x >= left && y >= top && x < left + fraction.getWidth() * w && y < top + fraction.getHeight() * h;
}

bool MSlider::onCurve (float x, float y, float w, float h) const
{
    const auto mirrored = mirrorCurve != 0.0f;
    // Negative entries of curvePoints fall back to these defaults; a nonzero mirrorCurve starts
    // the default curve at the right edge and bends it toward the left.
    const std::array<float, 8> defaults { mirrored ? 1.0f : 0.0f, 0.0f,
                                          mirrored ? 0.17f : 0.8f, 0.2f,
                                          mirrored ? 0.17f : 0.8f, 0.6f,
                                          mirrored ? 1.0f : 0.0f, 1.0f };

    auto point = [&] (size_t i) {
        const auto fx = curvePoints[i] < 0.0f ? defaults[i] : curvePoints[i];
        const auto fy = curvePoints[i + 1] < 0.0f ? defaults[i + 1] : curvePoints[i + 1];
        return juce::Point<float> (fx * w, fy * h);
    };

    juce::Path path;
    path.startNewSubPath (point (0));
    path.cubicTo (point (2), point (4), point (6));

    juce::Path band;
    // The band is curveWidth times the width thick, with square ends.
    juce::PathStrokeType (curveWidth * w, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (band, path, {}, 1.0f);

    return band.contains (x, y);
}

bool MSlider::hitTest (int x, int y)
{
    // A knob faded out entirely is not there for the user: it must not take drags.
    if (getAlpha() <= 0.0f)
        return false;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto px = (float) x;
    const auto py = (float) y;

    switch (hitShape)
    {
        case rectangle:
            return inFraction (hitRect, px, py, w, h);

        case circle:
        {
            // The radius is half the smaller side times circleRadius; the centre is circleCentre
            // times half the size, so (1, 1) is the middle.
            const auto r = (double) juce::jmin (getWidth() / 2, getHeight() / 2) * circleRadius;
            const auto dx = (double) px - 0.5 * w * circleCentre.x;
            const auto dy = (double) py - 0.5 * h * circleCentre.y;
            return r * r >= dx * dx + dy * dy || inFraction (extraRect, px, py, w, h);
        }

        case curve:
            return onCurve (px, py, w, h) || inFraction (extraRect, px, py, w, h);

        default:
            // Any other shape takes every point.
            return true;
    }
}
