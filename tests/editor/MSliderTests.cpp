/*
 * Checks MSlider's hit testing against a table of shapes and probe points. It then checks that a
 * point the knob rejects falls through to the component beneath it in a panel. Each Shape sets the
 * knob's size and hit fields, and each HitCase probes one pixel and says whether it should hit.
 */
#include <gtest/gtest.h>

#include "editor/MSlider.h"

namespace
{
    // Holds the knob size and the values copied onto MSlider's hitShape, hitRect, curveWidth and
    // mirrorCurve. defaultCurve asks for every curve point to be set to -1 first.
    struct Shape
    {
        int width, height, hitShape;
        juce::Rectangle<float> hitRect;
        float curveWidth, mirrorCurve;
        bool defaultCurve;
    };

    struct HitCase
    {
        const char* what;
        Shape shape;
        int x, y;
        bool hits;
    };

    const Shape whole { 70, 90, 0, { 0, 0, 1, 1 }, 0, 0, false };
    // hitRect is in fractions of the bounds, so on a 100 x 100 knob it covers x 10 to 59 and y 20
    // to 69, and the rectangle rows probe both ends.
    const Shape rect { 100, 100, 1, { 0.1f, 0.2f, 0.5f, 0.5f }, 0, 0, false };
    const Shape circle { 70, 90, 2, {}, 0, 0, false };
    const Shape oddCircle { 75, 90, 2, {}, 0, 0, false };
    const Shape band { 76, 201, 4, {}, 0.6f, 0, true };
    const Shape mirroredBand { 76, 201, 4, {}, 0.6f, 1, true };
    const Shape bareCurve { 76, 201, 4, {}, 0, 0, false };
    // No other row uses hitShape 3, and a point inside it still hits, as with whole bounds.
    const Shape unknown { 70, 90, 3, { 0, 0, 0, 0 }, 0, 0, false };
}

TEST (MSlider, HitTestFollowsItsShape)
{
    const HitCase rows[] = {
        { "whole bounds, corner", whole, 0, 0, true },
        { "whole bounds, far corner", whole, 69, 89, true },
        { "unknown shape acts as whole bounds", unknown, 5, 5, true },
        { "rectangle, top-left corner", rect, 10, 20, true },
        { "rectangle, last pixel", rect, 59, 69, true },
        { "rectangle, right edge", rect, 60, 50, false },
        { "rectangle, bottom edge", rect, 30, 70, false },
        { "rectangle, left of it", rect, 9, 50, false },
        { "circle, on its edge", circle, 35, 10, true },
        { "circle, just outside", circle, 35, 9, false },
        { "circle, text box below", circle, 35, 85, true },
        { "circle, text box right edge", circle, 63, 85, false },
        { "circle, beside the text box", circle, 6, 85, false },
        { "odd width, truncated half radius", oddCircle, 37, 8, false },
        { "odd width, inside", oddCircle, 37, 9, true },
        { "band, on the curve", band, 45, 85, true },
        { "band, inner edge region", band, 25, 85, true },
        { "band, left of it", band, 10, 85, false },
        { "band, right of it", band, 74, 85, false },
        { "band, beside its lower part", band, 75, 150, false },
        { "band, text box", band, 38, 190, true },
        { "mirrored band, on the curve", mirroredBand, 28, 85, true },
        { "mirrored band, off it", mirroredBand, 70, 85, false },
        { "curve without width, only the text box", bareCurve, 1, 100, false },
        { "curve without width, text box", bareCurve, 38, 190, true },
    };

    for (auto& row : rows)
    {
        // A fresh knob for each row keeps the fields set by one row out of the next.
        MSlider knob;
        knob.setBounds (0, 0, row.shape.width, row.shape.height);
        knob.hitShape = row.shape.hitShape;
        knob.hitRect = row.shape.hitRect;
        knob.curveWidth = row.shape.curveWidth;
        knob.mirrorCurve = row.shape.mirrorCurve;

        // Only the band rows set this. bareCurve keeps its points as constructed and, with no
        // curve width, hits only in its text box.
        if (row.shape.defaultCurve)
            knob.curvePoints.fill (-1.0f);

        EXPECT_EQ (knob.hitTest (row.x, row.y), row.hits) << row.what;
    }
}

// below is added first, so the knob lies in front of it. getComponentAt asks the knob's hitTest,
// and (35, 9), outside the circle, passes on to below.
TEST (MSlider, MissedPointsGoToTheComponentBelow)
{
    juce::Component panel;
    panel.setBounds (0, 0, 200, 200);
    panel.setVisible (true);
    juce::Component below;
    MSlider knob;
    panel.addAndMakeVisible (below);
    panel.addAndMakeVisible (knob);
    below.setBounds (0, 0, 200, 200);
    knob.setBounds (0, 0, 70, 90);
    knob.hitShape = MSlider::circle;

    EXPECT_EQ (panel.getComponentAt (35, 10), &knob);
    EXPECT_EQ (panel.getComponentAt (35, 9), &below);
}
