/*
 * Paints the analogue meter: a static face carrying the scale, labels, shroud and readout boxes,
 * plus strips for the needles, the trimmed-input band, peak LEDs, caption boxes, the section's
 * gain-reduction ring and an output bar. Face ticks and needle frames share one pivot, one sweep
 * and the same levelProportion and reductionProportion curves, so a needle at a given proportion
 * lands on its tick. Strips that overlay the face are drawn in face coordinates and mapped through
 * faceToStrip into the area the meter stretches them over.
 */
#include "Meters.h"

#include "Drawing.h"
#include "Geometry.h"
#include "Typography.h"

namespace meters
{
    namespace
    {
        // Face geometry, in face pixels (483 x 405). The needles turn about a
        // pivot hidden under the shroud below the scale.
        const juce::Point<float> pivot (241.5f, 300.0f);
        constexpr float scaleRadius = 185.0f;
        // 48 degrees each side of straight up, a 96 degree scale in total.
        constexpr float halfSweep = 48.0f * geometry::pi / 180.0f;

        // Where the meter stretches its strips, as fractions of the face.
        const juce::Rectangle<float> levelArea (0.14f * 483.0f, 0.2f * 405.0f, 0.769f * 483.0f, 0.48f * 405.0f);
        const juce::Rectangle<float> trimmedArea (0.17f * 483.0f, 0.25f * 405.0f, 0.66f * 483.0f, 0.22f * 405.0f);

        // Text rectangles of the meter, in its 962 x 411 units, as face pixels.
        juce::Rectangle<float> unitsToFace (float x, float y, float w, float h)
        {
            // Scales x by 483/962 and y by 405/411; e.g. x = 750 units becomes about 376.5 face
            // pixels.
            return { x * 483.0f / 962.0f, y * 405.0f / 411.0f, w * 483.0f / 962.0f, h * 405.0f / 411.0f };
        }

        // Level rises left to right, 0 at -48° and 1 at +48°; reduction runs the other way, 0 at
        // the right end.
        float levelAngle (float proportion) { return -halfSweep + 2.0f * halfSweep * proportion; }
        float reductionAngle (float proportion) { return halfSweep - 2.0f * halfSweep * proportion; }

        juce::AffineTransform faceToStrip (juce::Rectangle<float> area, int stripWidth, int frameHeight)
        {
            // Translates and then scales, so the area's top-left maps to (0, 0) and its
            // bottom-right to (stripWidth, frameHeight).
            return juce::AffineTransform::translation (-area.getX(), -area.getY())
                .scaled ((float) stripWidth / area.getWidth(), (float) frameHeight / area.getHeight());
        }

        juce::Path arc (juce::Point<float> c, float radius, float from, float to)
        {
            juce::Path p;
            p.addCentredArc (c.x, c.y, radius, radius, 0.0f, from, to, true);
            return p;
        }

        void readoutBox (juce::Graphics& g, juce::Rectangle<float> r)
        {
            // A dark shadow 1 px larger than the box, then the fill, then a faint outline inset by
            // half a pixel.
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.fillRoundedRectangle (r.expanded (1.0f), 4.0f);
            g.setColour (juce::Colour (0xff0d0f12));
            g.fillRoundedRectangle (r, 3.5f);
            g.setColour (juce::Colours::white.withAlpha (0.07f));
            g.drawRoundedRectangle (r.reduced (0.5f), 3.5f, 1.0f);
        }
    }

    float levelProportion (float dB)
    {
        // Clamps to -60..0 dB, maps that range linearly onto 0..1, and raises the result to the
        // power 3.1, which crowds quiet levels to the left; -6 dB gives 0.9^3.1 ≈ 0.72 and -20 dB
        // about 0.28.
        return std::pow ((juce::jlimit (-60.0f, 0.0f, dB) + 60.0f) / 60.0f, 3.1f);
    }

    float reductionProportion (float dB)
    {
        // The square root spreads out small reductions: 1 dB gives sqrt(0.04) = 0.2, and 25 dB or
        // more gives 1.
        return std::sqrt (juce::jlimit (0.0f, 25.0f, dB) / 25.0f);
    }

    juce::Image face (const Palette& p, int width, int height, bool gainReduction)
    {
        juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        const auto bounds = image.getBounds().toFloat();

        // Bezel and window.
        drawing::fillVertical (g, bounds, p.plate.interpolatedWith (p.panelTop, 0.3f), p.panelBottom, 16.0f);
        g.setColour (p.plateEdge);
        g.drawRoundedRectangle (bounds.reduced (1.0f), 16.0f, 2.0f);

        // The window and everything drawn below it use fixed face pixels, whatever width and
        // height are passed.
        const juce::Rectangle<float> window (48.0f, 56.0f, 387.0f, 228.0f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRoundedRectangle (window.expanded (2.5f), 10.0f);
        drawing::fillVertical (g, window, p.meterFace.brighter (0.04f), p.meterFace.darker (0.08f), 9.0f);

        // Scale.
        const auto ink = p.meterInk;
        g.setColour (ink);
        // The scale arc spans exactly the needles' sweep about the same pivot.
        g.strokePath (arc (pivot, scaleRadius, -halfSweep, halfSweep), juce::PathStrokeType (1.6f));

        struct Mark
        {
            float proportion;
            juce::String label;
            bool major;
        };
        std::vector<Mark> marks;

        if (gainReduction)
        {
            // Labelled major ticks first, then unlabelled minor ones at intermediate reductions.
            for (auto dB : { 0, 1, 3, 5, 10, 15, 20, 25 })
                marks.push_back ({ reductionProportion ((float) dB), juce::String (dB), true });

            for (auto dB : { 2, 4, 7, 12 })
                marks.push_back ({ reductionProportion ((float) dB), {}, false });
        }
        else
        {
            // A red band 3 px outside the scale, from -3 dB to full scale.
            g.setColour (p.meterRed);
            g.strokePath (arc (pivot, scaleRadius + 3.0f, levelAngle (levelProportion (-3.0f)), halfSweep),
                          juce::PathStrokeType (5.0f));

            for (auto dB : { -40, -30, -20, -10, -6, -3, 0 })
                marks.push_back ({ levelProportion ((float) dB), juce::String (dB), true });

            for (auto dB : { -15, -8, -5, -4, -2, -1 })
                marks.push_back ({ levelProportion ((float) dB), {}, false });
        }

        for (auto& m : marks)
        {
            const auto a = gainReduction ? reductionAngle (m.proportion) : levelAngle (m.proportion);
            // The 0.001 tolerance makes the -3 dB tick itself red despite rounding in pow.
            const auto red = ! gainReduction && m.proportion >= levelProportion (-3.0f) - 0.001f;
            g.setColour (red ? p.meterRed : ink);
            // Ticks run outward from the scale, 13 px long for major ticks and 7 px for minor
            // ones.
            g.drawLine ({ geometry::polar (pivot, scaleRadius, a), geometry::polar (pivot, scaleRadius + (m.major ? 13.0f : 7.0f), a) },
                        m.major ? 2.0f : 1.4f);

            if (m.label.isNotEmpty())
                Typography::drawCentred (g, m.label, geometry::polar (pivot, scaleRadius + 26.0f, a),
                                         Typography::condensedBold (15.0f), red ? p.meterRed : ink);
        }

        if (gainReduction)
        {
            Typography::drawCentred (g, "GAIN REDUCTION", { pivot.x, 206.0f }, Typography::bold (13.0f), ink.withAlpha (0.8f));
            Typography::drawCentred (g, "dB", { pivot.x, 226.0f }, Typography::regular (12.0f), ink.withAlpha (0.6f));
        }
        else
        {
            Typography::drawCentred (g, "dB RMS", { pivot.x, 208.0f }, Typography::bold (13.0f), ink.withAlpha (0.8f));

            for (int side = 0; side < 2; ++side)
            {
                // The IN and OUT keys sit either side of centre below the unit label, with dots in
                // the palette's input and output colours.
                const juce::Point<float> c (pivot.x + (side == 0 ? -36.0f : 26.0f), 234.0f);
                g.setColour (side == 0 ? p.input : p.output);
                g.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre (c));
                Typography::drawCentred (g, side == 0 ? "IN" : "OUT", c.translated (side == 0 ? 13.0f : 17.0f, 0.0f),
                                         Typography::condensedBold (11.0f), ink.withAlpha (0.75f));
            }
        }

        // The shroud the needles come from.
        const juce::Rectangle<float> shroud (window.getX(), levelArea.getBottom() - 1.0f, window.getWidth(), window.getBottom() - levelArea.getBottom() + 1.0f);
        drawing::fillVertical (g, shroud, p.plate.darker (0.15f), p.panelBottom.darker (0.2f), 0.0f);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.drawLine (shroud.getX(), shroud.getY(), shroud.getRight(), shroud.getY(), 1.5f);

        // Peak readouts and LED slots.
        const auto inPeak = unitsToFace (50.0f, 30.0f, 150.0f, 22.0f);
        const auto outPeak = unitsToFace (750.0f, 30.0f, 150.0f, 22.0f);
        readoutBox (g, inPeak);
        readoutBox (g, outPeak);
        Typography::drawCentred (g, "PEAK IN", { inPeak.getCentreX(), inPeak.getY() - 9.0f }, Typography::condensedBold (10.5f), p.textDim);
        Typography::drawCentred (g, "PEAK OUT", { outPeak.getCentreX(), outPeak.getY() - 9.0f }, Typography::condensedBold (10.5f), p.textDim);

        for (auto x : { 50.0f, 880.0f })
        {
            // The LED slots are 25 by 200 units, grown by 2 px on each side.
            const auto slot = unitsToFace (x, 50.0f, 25.0f, 200.0f).expanded (2.0f, 2.0f);
            g.setColour (juce::Colour (0xff07080a));
            g.fillRoundedRectangle (slot, 3.0f);
        }

        return image;
    }

    juce::Image needle (const Palette&, int width, int height, int frames, juce::Colour colour, bool gainReduction)
    {
        // Integer division: each frame is height / frames pixels tall.
        const auto frameHeight = height / frames;
        const auto toStrip = faceToStrip (levelArea, width, frameHeight);

        return drawing::strip (width, height, frames, [&] (juce::Graphics& g, int, float proportion) {
            const auto a = gainReduction ? reductionAngle (proportion) : levelAngle (proportion);
            // Each needle runs from 30 px out from the pivot to 10 px past the scale radius and is
            // mapped into the strip; its shadow is offset 2 px right and 2 px down in strip
            // pixels.
            const auto base = geometry::polar (pivot, 30.0f, a).transformedBy (toStrip);
            const auto tip = geometry::polar (pivot, scaleRadius + 10.0f, a).transformedBy (toStrip);
            g.setColour (juce::Colours::black.withAlpha (0.22f));
            g.drawLine ({ base.translated (2.0f, 2.0f), tip.translated (2.0f, 2.0f) }, 2.4f);
            g.setColour (colour);
            g.drawLine ({ base, tip }, 2.4f);
        });
    }

    juce::Image trimmedInputBar (int width, int height, int frames)
    {
        const auto frameHeight = height / frames;
        const auto toStrip = faceToStrip (trimmedArea, width, frameHeight);
        // A fixed colour rather than one from the palette.
        const juce::Colour colour (0xff35c4cf);

        return drawing::strip (width, height, frames, [&] (juce::Graphics& g, int, float proportion) {
            // At zero the frame stays transparent.
            if (proportion <= 0.0f)
                return;

            // Adding the transform to the graphics scales stroke widths along with positions;
            // radius 168 keeps the band inside the 185 px scale.
            g.addTransform (toStrip);
            const auto band = arc (pivot, 168.0f, -halfSweep, levelAngle (proportion));
            g.setColour (colour.withAlpha (0.3f));
            // A wide faint band under a narrow bright one; butt caps make both stop exactly at the
            // arc's angles.
            g.strokePath (band, juce::PathStrokeType (11.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
            g.setColour (colour.withAlpha (0.85f));
            g.strokePath (band, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
        });
    }

    juce::Image peakLeds (int width, int height, int frames)
    {
        // With F frames there are F - 1 segments; frame 0 has every segment unlit.
        const auto segments = frames - 1;
        const auto frameHeight = (float) (height / frames);
        const auto pitch = frameHeight / (float) segments;

        // Frame k lights the lowest k segments; a segment takes the colour of the
        // level at which it lights.
        return drawing::strip (width, height, frames, [&] (juce::Graphics& g, int index, float) {
            for (int s = 1; s <= segments; ++s)
            {
                const auto levelProp = ((float) s - 0.5f) / (float) segments;
                // Takes the centre of segment s and inverts levelProportion; with 10 segments, s =
                // 10 gives 0.95^(1/3.1) ≈ 0.984, about -1 dB, so the top segment gets the colour
                // for -3 dB and above.
                const auto dB = 60.0f * std::pow (levelProp, 1.0f / 3.1f) - 60.0f;
                // Three colours, split at -3 dB and -10 dB.
                const auto colour = dB >= -3.0f    ? juce::Colour (0xffff4a3d)
                                    : dB >= -10.0f ? juce::Colour (0xffffc23d)
                                                   : juce::Colour (0xff3ee07a);
                // Segments count up from the bottom: segment s's top edge is pitch * s above the
                // frame's bottom, with 0.6 px trimmed from each side.
                const juce::Rectangle<float> seg (1.0f, frameHeight - pitch * (float) s + 0.6f, (float) width - 2.0f, pitch - 1.2f);
                // An unlit segment shows a dimmed, desaturated copy of its own colour.
                g.setColour (s <= index ? colour : colour.withMultipliedBrightness (0.22f).withMultipliedSaturation (0.5f));
                g.fillRect (seg);
            }
        });
    }

    juce::Image caption (const Palette& p, int width, int height, bool stereo)
    {
        // Two frames: frame 0 shows the IN and OUT boxes, and frame 1 shows the gain-reduction
        // boxes, two if stereo and otherwise one centred box.
        const auto frameHeight = (float) (height / 2);
        const auto captionArea = unitsToFace (180.0f, 287.0f, 600.0f, 46.0f);
        // sx fits the caption area's width to the strip. Boxes take the full frame height minus 3
        // px margins, so only the unit x positions and widths are used.
        const auto sx = (float) width / captionArea.getWidth();

        const auto boxAt = [&] (float unitsX) {
            const auto r = unitsToFace (unitsX, 287.0f, 170.0f, 46.0f);
            // Each box is placed relative to the caption area's left edge and then scaled;
            // boxAt(273) starts about 137.1 − 90.4 = 46.7 face pixels in, times sx.
            return juce::Rectangle<float> ((r.getX() - captionArea.getX()) * sx, 3.0f, r.getWidth() * sx, frameHeight - 6.0f);
        };

        return drawing::strip (width, height, 2, [&] (juce::Graphics& g, int index, float) {
            const auto font = Typography::condensedBold (13.0f);
            const auto label = [&] (const juce::String& text, juce::Rectangle<float> box, juce::Colour colour) {
                // Each label is centred 20 px to the left of its box.
                Typography::drawCentred (g, text, { box.getX() - 20.0f, box.getCentreY() }, font, colour);
            };

            if (index == 0)
            {
                const auto in = boxAt (273.0f), out = boxAt (607.0f);
                readoutBox (g, in);
                readoutBox (g, out);
                label ("IN", in, p.input.interpolatedWith (p.text, 0.3f));
                label ("OUT", out, p.output.interpolatedWith (p.text, 0.3f));
            }
            else if (stereo)
            {
                const auto left = boxAt (273.0f), right = boxAt (607.0f);
                readoutBox (g, left);
                readoutBox (g, right);
                label ("GR L", left, p.text);
                label ("GR R", right, p.text);
            }
            else
            {
                const auto centre = boxAt (400.0f);
                readoutBox (g, centre);
                label ("GR", centre, p.text);
            }
        });
    }

    juce::Image sectionGrRing (const Palette& p, int width, int height, int frames)
    {
        // Centred on the threshold knob, whose frame keeps this ring clear. The
        // reduction lights the ring from its right end anticlockwise, as the
        // meter's needle falls back from the right.
        const juce::Point<float> c (128.75f, 125.0f);
        constexpr int segments = 40;
        // start is +0.75π and span is -1.5π, so segment indices run anticlockwise from the right
        // end.
        const auto start = geometry::knobAngle (1.0f), span = geometry::knobAngle (0.0f) - start;
        // Radians removed from each end of every segment, leaving gaps between them.
        const auto gap = 0.012f;

        return drawing::strip (width, height, frames, [&] (juce::Graphics& g, int, float proportion) {
            // proportion × 40 segments; the fraction partly fills the next one, so 0.5125 gives
            // 20.5: segments 0 to 19 full and segment 20 half.
            const auto lit = proportion * (float) segments;

            for (int s = 0; s < segments; ++s)
            {
                const auto a0 = start + span * (float) s / (float) segments;
                const auto a1 = start + span * (float) (s + 1) / (float) segments;
                juce::Path seg;
                // Because span is negative, a1 < a0; the arc runs from a1 + gap up to a0 - gap,
                // the segment less its gaps.
                seg.addCentredArc (c.x, c.y, 110.0f, 110.0f, 0.0f, a1 + gap, a0 - gap, true);
                const juce::PathStrokeType stroke (9.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
                g.setColour (p.groove.withAlpha (0.9f));
                g.strokePath (seg, stroke);

                const auto amount = juce::jlimit (0.0f, 1.0f, lit - (float) s);

                if (amount > 0.0f)
                {
                    // Later segments blend further from the first colour toward the second.
                    const auto heat = (float) s / (float) segments;
                    const auto colour = juce::Colour (0xffffb13d).interpolatedWith (juce::Colour (0xffff3b30), heat);
                    juce::Path part;
                    // The start angle moves from a0 - gap toward a1 + gap as amount grows, so a
                    // partial segment fills from the right end anticlockwise; amount 1 gives the
                    // full segment.
                    part.addCentredArc (c.x, c.y, 110.0f, 110.0f, 0.0f, a0 - gap + (a1 - a0 + 2.0f * gap) * amount, a0 - gap, true);
                    g.setColour (colour);
                    g.strokePath (part, stroke);
                }
            }
        });
    }

    juce::Image outputGrBar (int width, int height, int frames)
    {
        return drawing::strip (width, height, frames, [&] (juce::Graphics& g, int, float proportion) {
            const auto frameHeight = (float) (height / frames);
            const juce::Rectangle<float> slot (1.0f, 2.0f, (float) width - 2.0f, frameHeight - 4.0f);
            g.setColour (juce::Colours::black);
            g.fillRoundedRectangle (slot.expanded (0.5f), 3.5f);
            g.setColour (juce::Colour (0xff121417));
            g.fillRoundedRectangle (slot, 3.0f);

            if (proportion > 0.0f)
            {
                const auto inside = slot.reduced (2.0f);
                // The bar is anchored at the right and grows leftward.
                const auto bar = inside.withLeft (inside.getRight() - inside.getWidth() * proportion);
                // The gradient spans the whole inside width, so each colour stays fixed in
                // position however long the bar is.
                g.setGradientFill (juce::ColourGradient (juce::Colour (0xffff3b30).withAlpha (0.55f), inside.getX(), 0.0f,
                                                         juce::Colour (0xffffb13d).withAlpha (0.55f), inside.getRight(), 0.0f, false));
                g.fillRoundedRectangle (bar, 2.0f);
            }
        });
    }
}
