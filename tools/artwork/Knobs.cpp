/*
 * Draws film strips for the rotary knobs and curved faders, their detent markers, and the header's
 * inline value bars; drawing::strip calls a painting lambda with each frame's index and
 * proportion. roundKnobFor and faderFor choose the geometry for each picture, and the strip
 * functions render it. Fader shapes come from the shared curve tracks in geometry. The knee's stop
 * proportions are derived once, by projecting the label centres onto the knee curve with nearest,
 * and are cached in function-local statics.
 */
#include "Knobs.h"

#include "Drawing.h"
#include "Typography.h"

namespace knobs
{
    using artwork::Picture;

    namespace
    {
        bool oneOf (Picture picture, std::initializer_list<Picture> candidates)
        {
            // A linear search, which is enough for the handful of candidates in each list.
            return std::find (candidates.begin(), candidates.end(), picture) != candidates.end();
        }
    }

    // Fields in order: centre, radius, bipolar, steps, detent. Any picture that matches no earlier
    // case falls through to the output knob; only debug builds check this with the assertion.
    RoundKnob roundKnobFor (Picture picture)
    {
        using P = Picture;

        if (oneOf (picture, { P::txIn, P::txInDetent, P::txInCompact, P::txInCompactDetent, P::bias,
                              P::makeup, P::makeupDetent, P::makeupCompact, P::makeupCompactDetent }))
            return { { 69.0f, 69.0f }, 64.0f, true, 0, 0.5f };

        if (oneOf (picture, { P::mix, P::mixDetent, P::mixCompact, P::mixCompactDetent }))
            return { { 69.0f, 69.0f }, 64.0f, false, 0, 1.0f };

        // Ten marked positions on the ring, with the rest at the minimum.
        if (oneOf (picture, { P::scHpfCompact, P::scHpfCompactDetent }))
            return { { 69.0f, 69.0f }, 64.0f, false, 10, 0.0f };

        if (picture == P::threshold)
            return { { 112.5f, 112.5f }, 90.0f, false, 0, 0.0f };

        if (picture == P::ratio)
            return { { 112.5f, 112.5f }, 90.0f, false, 7, 0.0f };

        if (oneOf (picture, { P::overdrive, P::overdriveDetent }))
            return { { 95.0f, 88.0f }, 72.0f, false, 0, 0.0f };

        jassert (oneOf (picture, { P::out, P::outDetent }));
        return { { 20.0f, 20.0f }, 19.5f, true, 0, 0.5f };
    }

    namespace
    {
        juce::Path arc (juce::Point<float> c, float radius, float from, float to)
        {
            juce::Path p;
            // JUCE measures arc angles clockwise from twelve o'clock, the same convention
            // knobAngle and polar use, so the ring lines up with the pointer.
            p.addCentredArc (c.x, c.y, radius, radius, 0.0f, from, to, true);
            return p;
        }
    }

    juce::Image roundKnobStrip (const Palette& p, int width, int height, int frames, const RoundKnob& k)
    {
        return drawing::strip (width, height, frames, [&] (juce::Graphics& g, int index, float proportion) {
            const auto c = k.centre;
            const auto r = k.radius;
            const auto ringRadius = r * 0.9f;
            const auto ringWidth = juce::jmax (2.0f, r * 0.085f);
            const juce::PathStrokeType ring (ringWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

            // A stepped knob sits exactly on its positions.
            if (k.steps > 0)
                proportion = (float) juce::roundToInt (proportion * (float) (k.steps - 1)) / (float) (k.steps - 1);

            // When the strip has exactly one frame per step, the frame index places the knob
            // directly instead of the rounded proportion.
            if (k.steps > 0 && frames == k.steps)
                proportion = (float) index / (float) (frames - 1);

            const auto angle = geometry::knobAngle (proportion);
            // A bipolar arc starts at the top (proportion 0.5, angle 0); any other knob's arc
            // starts at the minimum, -0.75π.
            const auto start = geometry::knobAngle (k.bipolar ? 0.5f : 0.0f);

            g.setColour (p.groove);
            g.strokePath (arc (c, ringRadius, geometry::knobAngle (0.0f), geometry::knobAngle (1.0f)), ring);

            // At the start position the value arc has no length, so it is skipped.
            if (std::abs (angle - start) > 0.001f)
            {
                g.setColour (p.accent);
                // Ordering the two angles lets one call draw the arc whether a bipolar value lies
                // left or right of centre.
                g.strokePath (arc (c, ringRadius, juce::jmin (start, angle), juce::jmax (start, angle)), ring);
            }

            for (int s = 0; s < k.steps; ++s)
            {
                const auto at = geometry::polar (c, ringRadius, geometry::knobAngle ((float) s / (float) (k.steps - 1)));
                // Dots up to and including the current step use the lit colour; the rest use the
                // groove edge.
                g.setColour (s <= juce::roundToInt (proportion * (float) (k.steps - 1)) ? p.accentGlow : p.grooveEdge);
                g.fillEllipse (juce::Rectangle<float> (ringWidth * 0.7f, ringWidth * 0.7f).withCentre (at));
            }

            // The body is painted after the ring and dots, and the pointer is painted last so it
            // lies on top.
            const auto bodyRadius = r * 0.72f;
            drawing::knobBody (g, p, c, bodyRadius);

            const auto inner = geometry::polar (c, bodyRadius * 0.3f, angle);
            const auto outer = geometry::polar (c, bodyRadius * 0.9f, angle);
            g.setColour (p.pointer);
            g.drawLine ({ inner, outer }, juce::jmax (1.6f, r * 0.075f));
            g.fillEllipse (juce::Rectangle<float> (r * 0.075f, r * 0.075f).withCentre (inner));
            g.fillEllipse (juce::Rectangle<float> (r * 0.075f, r * 0.075f).withCentre (outer));
        });
    }

    juce::Image roundKnobDetent (const Palette& p, int width, int height, const RoundKnob& k)
    {
        // Transparent apart from one glowing dot on the ring at the resting proportion.
        juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        const auto at = geometry::polar (k.centre, k.radius * 0.9f, geometry::knobAngle (k.detent));
        drawing::glowDot (g, at, juce::jmax (1.5f, k.radius * 0.075f), p.detent);
        return image;
    }

    const std::vector<juce::Point<float>>& kneeLabelFractions()
    {
        // The step labels sit where the panel puts the knee's step buttons:
        // 20 x 20 units beside a 76 x 201.5 unit fader.
        static const std::vector<juce::Point<float>> centres = [] {
            // Each offset is a button's top-left corner; adding half a 20-unit button (10/76
            // across, 10/201.5 down) moves it to the centre, e.g. 0.37 + 0.1316 = 0.5016 for the
            // first x.
            const float offsets[5][2] = { { 0.37f, 0.85f }, { 0.64f, 0.65f }, { 0.73f, 0.42f }, { 0.64f, 0.17f }, { 0.35f, -0.03f } };
            std::vector<juce::Point<float>> result;

            for (auto& o : offsets)
                result.push_back ({ o[0] + 10.0f / 76.0f, o[1] + 10.0f / 201.5f });

            return result;
        }();

        return centres;
    }

    const std::vector<float>& kneeStops()
    {
        static const std::vector<float> stops = [] {
            std::vector<float> result;
            // The frame has the same 152:403 proportions as the knee curve's frameAspect, so
            // nearest measures distances as they appear on screen.
            const juce::Rectangle<float> frame (0.0f, 0.0f, 152.0f, 403.0f);

            for (auto f : kneeLabelFractions())
                result.push_back (geometry::kneeCurve().nearest ({ f.x * frame.getWidth(), f.y * frame.getHeight() }, frame));

            return result;
        }();

        return stops;
    }

    Fader faderFor (Picture picture)
    {
        using P = Picture;

        // Fader fields in order: curve, groove width, thumb radius, stops; empty stops make a
        // continuous fader.
        if (oneOf (picture, { P::attack, P::attackLit, P::psi }))
            return { &geometry::attackCurve(), 15.0f, 18.0f, {} };

        if (oneOf (picture, { P::release, P::releaseLit }))
            return { &geometry::releaseCurve(), 15.0f, 18.0f, {} };

        if (picture == P::knee)
            return { &geometry::kneeCurve(), 15.0f, 18.0f, kneeStops() };

        if (oneOf (picture, { P::link, P::linkLit }))
            return { &geometry::linkCurve(), 12.0f, 15.0f, {} };

        if (picture == P::dynamics)
            return { &geometry::dynamicsCurve(), 14.0f, 17.0f, {} };

        // Any other picture is taken as the side-chain filter, with ten stops evenly spaced from 0
        // to 1 (0, 1/9, …, 1).
        jassert (picture == P::scHpf);
        std::vector<float> stops;

        for (int i = 0; i < 10; ++i)
            stops.push_back ((float) i / 9.0f);

        return { &geometry::archCurve(), 12.0f, 15.0f, stops };
    }

    juce::Image faderStrip (const Palette& p, int width, int height, int frames, const Fader& f, bool lit)
    {
        // Each frame is height / frames pixels tall (integer division), and the curve is laid out
        // in that rectangle.
        const juce::Rectangle<float> frame (0.0f, 0.0f, (float) width, (float) (height / frames));

        return drawing::strip (width, height, frames, [&] (juce::Graphics& g, int index, float proportion) {
            // On a stepped fader the frame index picks the stop and the strip's proportion is
            // ignored; the clamp makes any extra frames repeat the last stop.
            if (! f.stops.empty())
                proportion = f.stops[(size_t) juce::jlimit (0, (int) f.stops.size() - 1, index)];

            const auto groove = f.curve->path (frame);
            // The edge stroke is 2 px wider than the inner one, leaving a 1 px rim on each side of
            // the groove.
            const juce::PathStrokeType edge (f.grooveWidth + 2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
            const juce::PathStrokeType inner (f.grooveWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
            const juce::PathStrokeType fill (f.grooveWidth * 0.42f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

            g.setColour (p.grooveEdge);
            g.strokePath (groove, edge);
            g.setColour (p.groove);
            g.strokePath (groove, inner);

            // Stop dots are painted onto the groove before the value fill, so the fill covers the
            // ones it has passed.
            for (auto s : f.stops)
            {
                g.setColour (p.grooveEdge);
                g.fillEllipse (juce::Rectangle<float> (f.grooveWidth * 0.36f, f.grooveWidth * 0.36f)
                                   .withCentre (f.curve->at (s, frame)));
            }

            // The fill runs from the start of the curve to the value; the lit variant first adds a
            // wider translucent stroke as a glow.
            if (proportion > 0.0f)
            {
                const auto value = f.curve->path (frame, 0.0f, proportion);

                if (lit)
                {
                    g.setColour (p.accentGlow.withAlpha (0.35f));
                    g.strokePath (value, inner);
                }

                g.setColour (lit ? p.accentGlow : p.accent);
                g.strokePath (value, fill);
            }

            // The thumb is painted last, on top of the groove and the fill.
            const auto thumb = f.curve->at (proportion, frame);

            if (lit)
            {
                g.setColour (p.accentGlow.withAlpha (0.3f));
                g.fillEllipse (juce::Rectangle<float> (f.thumbRadius * 2.9f, f.thumbRadius * 2.9f).withCentre (thumb));
            }

            drawing::knobBody (g, p, thumb, f.thumbRadius);
            g.setColour (lit ? p.accentGlow : p.accent);
            g.fillEllipse (juce::Rectangle<float> (f.thumbRadius * 0.56f, f.thumbRadius * 0.56f).withCentre (thumb));
        });
    }

    juce::Image inlineBarStrip (int width, int height, int frames, const juce::String& caption, bool growsFromRight)
    {
        // These bars always use the dark palette, whatever the theme.
        const auto& p = Palette::get (artwork::Theme::dark);

        return drawing::strip (width, height, frames, [&] (juce::Graphics& g, int, float proportion) {
            const auto frameHeight = (float) (height / frames);
            const juce::Rectangle<float> slot (1.5f, 3.0f, (float) width - 3.0f, frameHeight - 6.0f);

            g.setColour (juce::Colours::black);
            g.fillRoundedRectangle (slot.expanded (1.0f), 4.0f);
            g.setColour (juce::Colour (0xff17191d));
            g.fillRoundedRectangle (slot, 3.5f);

            if (proportion > 0.0f)
            {
                const auto inside = slot.reduced (2.0f);
                const auto w = inside.getWidth() * proportion;
                // growsFromRight anchors the bar to the right edge; with an inside width of 100
                // and proportion 0.3, the bar is 30 wide starting at right − 30.
                const auto bar = growsFromRight ? inside.withLeft (inside.getRight() - w) : inside.withWidth (w);
                g.setColour (p.accent.withAlpha (0.38f));
                g.fillRoundedRectangle (bar, 2.5f);
                g.setColour (p.accent.withAlpha (0.9f));
                // The 2 px bright edge marks the bar's leading end: its left side when it grows
                // from the right, otherwise its right side.
                const auto edgeX = growsFromRight ? bar.getX() : bar.getRight() - 2.0f;
                g.fillRect (juce::Rectangle<float> (edgeX, bar.getY(), 2.0f, bar.getHeight()));
            }

            // The caption is centred 14 px from the left at mid-height, in a font 0.3 of the frame
            // height.
            Typography::drawCentred (g, caption, { 14.0f, frameHeight * 0.5f }, Typography::condensedBold (frameHeight * 0.3f),
                                     p.textDim);
        });
    }
}
