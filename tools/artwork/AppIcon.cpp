/*
 * Paints the desktop icon at a given pixel size into a transparent software ARGB image. It first
 * clips a rounded face to its outline, fills it with the bright palette's panel gradient and lays
 * the dark palette's sky over the upper-left triangle. At 32 pixels and up it adds stars. It then
 * strokes the outline and draws the knob: a groove arc, the accent arc up to the lit angle, the
 * knob body and a pointer. Every length is a fraction of the size, with floors that keep thin
 * strokes visible at small sizes.
 */
#include "AppIcon.h"

#include "Drawing.h"
#include "Palette.h"

namespace AppIcon
{
    const std::vector<int>& sizes()
    {
        static const std::vector<int> all { 16, 24, 32, 48, 64, 128, 256, 512 };
        return all;
    }

    juce::Image paint (int size)
    {
        const auto& dark = Palette::get (artwork::Theme::dark);
        const auto& bright = Palette::get (artwork::Theme::bright);

        // Cleared to transparent, so the corners outside the rounded face stay see-through.
        juce::Image image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

        const auto s = (float) size;
        // At size 256 the inset is 15.36 pixels, the face is 225.28 wide and the corner radius is
        // 51.2.
        const auto face = juce::Rectangle<float> (s, s).reduced (s * 0.06f);
        const auto corner = s * 0.2f;

        juce::Path outline;
        outline.addRoundedRectangle (face, corner);

        {
            // The saved state ends the clip before the outline stroke and the knob, which are
            // drawn without it.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (outline);

            // The bright panel below the diagonal, the night sky above it.
            drawing::fillVertical (g, face, bright.panelTop, bright.panelBottom, 0.0f);

            // The triangle joins top-left, top-right and bottom-left. That covers the half of the
            // face above the diagonal from top-right to bottom-left.
            juce::Path sky;
            sky.startNewSubPath (face.getTopLeft());
            sky.lineTo (face.getTopRight());
            sky.lineTo (face.getBottomLeft());
            sky.closeSubPath();
            g.setGradientFill (juce::ColourGradient (dark.panelTop, face.getX(), face.getY(),
                                                     dark.panelBottom, face.getCentreX(), face.getCentreY(), false));
            g.fillPath (sky);

            // A few stars where the sky is clear of the knob; at the smallest
            // sizes they would be noise.
            if (size >= 32)
            {
                // Star positions are fractions of the face's width and height.
                const juce::Point<float> stars[] { { 0.17f, 0.16f }, { 0.33f, 0.27f }, { 0.60f, 0.13f }, { 0.22f, 0.42f }, { 0.80f, 0.19f } };

                for (const auto& star : stars)
                    drawing::glowDot (g, { face.getX() + star.x * face.getWidth(), face.getY() + star.y * face.getHeight() },
                                      juce::jmax (0.6f, s * 0.008f), juce::Colours::white);
            }
        }

        g.setColour (dark.headerEdge);
        g.strokePath (outline, juce::PathStrokeType (juce::jmax (1.0f, s * 0.012f)));

        // The knob and its arc: seven o'clock to five o'clock, lit to two.
        const auto centre = face.getCentre().translated (0.0f, s * 0.03f);
        const auto radius = s * 0.25f;
        const auto arcRadius = s * 0.335f;
        // JUCE measures angles clockwise from twelve o'clock. start is 225 degrees and end is 495
        // degrees. lit = 1.25π + 1.5π × 0.72 = 2.33π, which is about 59 degrees past twelve.
        const auto start = juce::MathConstants<float>::pi * 1.25f;
        const auto end = juce::MathConstants<float>::pi * 2.75f;
        const auto lit = start + (end - start) * 0.72f;
        const auto thickness = juce::jmax (1.5f, s * 0.045f);

        juce::Path track;
        // The arc radius is 0.335 of the size, outside the knob's radius of 0.25.
        track.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, start, end, true);
        g.setColour (dark.groove);
        g.strokePath (track, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        juce::Path value;
        value.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, start, lit, true);
        g.setColour (dark.accent);
        g.strokePath (value, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        drawing::knobBody (g, dark, centre, radius);

        // The pointer runs along the lit angle from a quarter to 78 percent of the knob radius. It
        // is drawn after the knob body so it stays on top.
        const auto tip = centre.getPointOnCircumference (radius * 0.78f, lit);
        const auto base = centre.getPointOnCircumference (radius * 0.25f, lit);
        g.setColour (dark.pointer);
        g.drawLine ({ base, tip }, juce::jmax (1.2f, s * 0.035f));

        return image;
    }
}
