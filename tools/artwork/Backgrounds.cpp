/*
 * Paints the panel backgrounds and the mono overlay in design units. panel fills a vertical
 * gradient and scales drawing so the 962-unit-wide design spans the image width. It then draws the
 * header strip and either the full or the compact layout: plates behind control groups,
 * tick-and-number scales around knobs and along fader curves, and names with their units. labels()
 * turns scale values into proportions from 0 to 1 through geometry::proportionOf with the same
 * range and skew, so each tick lands where that value sits on the control. Canvas carries the
 * Graphics and palette that every helper draws with.
 */
#include "Backgrounds.h"

#include "Drawing.h"
#include "Geometry.h"
#include "Knobs.h"
#include "Typography.h"

namespace backgrounds
{
    namespace
    {
        using Rect = juce::Rectangle<float>;
        using Point = juce::Point<float>;

        // One scale mark: its position along the control, from 0 to 1, and its text.
        struct Label
        {
            float proportion;
            juce::String text;
        };

        // Marks keep the order of values. Only the position uses the range and skew; the text
        // formats the raw value.
        std::vector<Label> labels (std::initializer_list<float> values, float minimum, float maximum, float skew,
                                   std::function<juce::String (float)> format)
        {
            std::vector<Label> result;

            for (auto v : values)
                result.push_back ({ geometry::proportionOf (v, minimum, maximum, skew), format (v) });

            return result;
        }

        // Whole numbers print with no decimals and others with one: 30 gives "30", 1.5 gives
        // "1.5".
        juce::String plain (float v) { return juce::String (v, v == std::floor (v) ? 0 : 1); }
        // Only positive values gain a plus sign: 6 gives "+6", while 0 and -6 print unchanged.
        juce::String signedValue (float v) { return v > 0.0f ? "+" + plain (v) : plain (v); }

        juce::String kilo (float v)
        {
            // 2500 gives "2.5k", 1000 gives "1k", 300 gives "300".
            return v >= 1000.0f ? plain (v / 1000.0f) + "k" : plain (v);
        }

        /** Drawing in design units: the backgrounds have two pixels per unit. */
        struct Canvas
        {
            // Canvas holds references only, so it must not outlive the Graphics or palette it was
            // built from.
            juce::Graphics& g;
            const Palette& p;

            // Centres the name and unit as one group on centre.x. The 2.5-unit gap is counted in
            // unitWidth. The unit then moves 1 right and 0.8 down in a smaller, dimmer font. For
            // example, a name 40 wide and a unit 10 wide give unitWidth 12.5 and left = x − 26.25.
            void name (const juce::String& text, const juce::String& unit, Point centre) const
            {
                const auto nameFont = Typography::condensedBold (10.0f);
                const auto unitFont = Typography::condensedBold (7.0f);
                const auto nameWidth = Typography::width (text, nameFont);
                const auto unitWidth = unit.isEmpty() ? 0.0f : Typography::width (unit, unitFont) + 2.5f;
                const auto left = centre.x - (nameWidth + unitWidth) * 0.5f;
                Typography::drawCentred (g, text, { left + nameWidth * 0.5f, centre.y }, nameFont, p.text);

                if (unit.isNotEmpty())
                    Typography::drawCentred (g, unit, { left + nameWidth + unitWidth * 0.5f + 1.0f, centre.y + 0.8f }, unitFont, p.textDim);
            }

            void scaleText (const juce::String& text, Point centre, float size = 7.6f) const
            {
                Typography::drawCentred (g, text, centre, Typography::condensedBold (size), p.textDim);
            }

            // Ticks use the dim text colour at 75 percent alpha.
            void tick (Point from, Point to, float width = 0.8f) const
            {
                g.setColour (p.textDim.withAlpha (0.75f));
                g.drawLine ({ from, to }, width);
            }

            // Ticks run from 1.02 to 1.1 times the knob radius, and labels sit 0.95 of the font
            // size beyond them. With radius 61 and size 7.6, ticks run from 62.22 to 67.1 and
            // labels sit at 74.32.
            void roundScale (Point centre, float knobRadius, const std::vector<Label>& marks, float size = 7.6f) const
            {
                const auto tickInner = knobRadius * 1.02f, tickOuter = knobRadius * 1.1f;
                const auto labelRadius = knobRadius * 1.1f + size * 0.95f;

                for (auto& m : marks)
                {
                    const auto a = geometry::knobAngle (m.proportion);
                    tick (geometry::polar (centre, tickInner, a), geometry::polar (centre, tickOuter, a));
                    scaleText (m.text, geometry::polar (centre, labelRadius, a), size);
                }
            }

            // Places each mark along the curve's normal at its position. The tick runs from 42 to
            // 62 percent of the offset and the text sits at the full offset. With offset 18.5, the
            // tick spans 7.77 to 11.47 units out.
            void faderScale (const geometry::CurveTrack& curve, Rect frame, const std::vector<Label>& marks,
                             float offset, float size = 7.6f) const
            {
                for (auto& m : marks)
                {
                    const auto at = curve.at (m.proportion, frame);
                    const auto n = curve.normalAt (m.proportion, frame, true);
                    tick (at + n * (offset * 0.42f), at + n * (offset * 0.62f));
                    scaleText (m.text, at + n * offset, size);
                }
            }

            // Draws a faint shadow first, moved 0.8 down and grown by 0.6. The plate's gradient
            // and its edge go on top of it.
            void plate (Rect r) const
            {
                g.setColour (juce::Colours::black.withAlpha (0.12f));
                g.fillRoundedRectangle (r.translated (0.0f, 0.8f).expanded (0.6f), 6.0f);
                drawing::fillVertical (g, r, p.plate, p.plate.interpolatedWith (p.panelBottom, 0.35f), 5.5f);
                g.setColour (p.plateEdge);
                g.drawRoundedRectangle (r, 5.5f, 0.6f);
            }
        };

        // Frame rectangles (design units) of the controls, where the panel's
        // layout draws them.
        Rect square (float x, float y, float side) { return { x, y, side, side }; }

        // Both layouts share this cluster and pass their own frames. The threshold scale is linear
        // from −50 to 0 at radius 61. The attack and release faders pass skews 0.5 and 0.25 to
        // match their controls. All three names share the baseline namesY.
        void thresholdCluster (const Canvas& c, Rect threshold, Rect attack, Rect release, float namesY)
        {
            const auto centre = threshold.getCentre();
            c.roundScale (centre, 61.0f, labels ({ -50, -40, -30, -20, -10, 0 }, -50.0f, 0.0f, 1.0f, plain));

            c.faderScale (geometry::attackCurve(), attack,
                          labels ({ 1.5f, 3, 7, 15, 30, 60, 135 }, 1.5f, 135.0f, 0.5f, plain), 18.5f);
            c.faderScale (geometry::releaseCurve(), release,
                          labels ({ 1.5f, 10, 50, 100, 300, 1000, 2500 }, 1.5f, 2500.0f, 0.25f, kilo), 18.5f);

            c.name ("ATTACK", "ms", { attack.getCentreX(), namesY });
            c.name ("THRESHOLD", "dB", { centre.x, namesY });
            c.name ("RELEASE", "ms", { release.getCentreX(), namesY });
        }

        void ratioCluster (const Canvas& c, Rect ratioBounds, Rect psi, Rect knee)
        {
            // Step labels where the panel puts the step buttons (25 x 20 units for
            // the ratio, 20 x 20 for the knee, offsets as fractions of the knob).
            const float ratioOffsets[7][2] = { { -0.05f, 0.74f }, { -0.2f, 0.38f }, { -0.05f, 0.0f }, { 0.4f, -0.15f }, { 0.86f, 0.0f }, { 1.0f, 0.38f }, { 0.86f, 0.74f } };
            const char* ratioTexts[7] = { "1.5", "2.5", "4", "7", "10", "20", "40" };
            // The dial centre lies half the box's width below its top, so in the 112.5 × 130 box
            // it sits at the centre of the top square.
            const auto ratioCentre = Point (ratioBounds.getCentreX(), ratioBounds.getY() + ratioBounds.getWidth() * 0.5f);

            for (int i = 0; i < 7; ++i)
            {
                // The offsets are fractions of the box, and adding 12.5 and 10 moves to the middle
                // of a 25 × 20 step button. For the first label, x = X − 0.05 × 112.5 + 12.5 = X +
                // 6.875.
                const Point at (ratioBounds.getX() + ratioOffsets[i][0] * ratioBounds.getWidth() + 12.5f,
                                ratioBounds.getY() + ratioOffsets[i][1] * ratioBounds.getHeight() + 10.0f);
                // Dividing by 6 spreads the seven ticks evenly from 0 to 1 over the knob's sweep.
                // Each tick runs from 46 to 50 units from the centre.
                const auto a = geometry::knobAngle ((float) i / 6.0f);
                c.tick (geometry::polar (ratioCentre, 46.0f, a), geometry::polar (ratioCentre, 50.0f, a), 1.0f);
                Typography::drawCentred (c.g, ratioTexts[i], at, Typography::condensedBold (8.8f), c.p.text);
            }

            const char* kneeTexts[5] = { "0", "1.1", "3", "5", "7" };
            const auto& stops = knobs::kneeStops();

            for (int i = 0; i < 5; ++i)
            {
                const auto f = knobs::kneeLabelFractions()[(size_t) i];
                const Point at (knee.getX() + f.x * knee.getWidth(), knee.getY() + f.y * knee.getHeight());
                const auto onTrack = geometry::kneeCurve().at (stops[(size_t) i], knee);
                // Each knee tick runs from the stop's point on the track toward its label, 7 to
                // 9.5 units out. The jmax keeps the division finite when a label sits on the
                // track.
                const auto toward = (at - onTrack) / juce::jmax (0.001f, at.getDistanceFrom (onTrack));
                c.tick (onTrack + toward * 7.0f, onTrack + toward * 9.5f, 1.0f);
                Typography::drawCentred (c.g, kneeTexts[i], at, Typography::condensedBold (8.8f), c.p.text);
            }

            // The PSI fader shares the attack curve, with a linear scale from 0 to 10.
            c.faderScale (geometry::attackCurve(), psi, labels ({ 0, 2, 4, 6, 8, 10 }, 0.0f, 10.0f, 1.0f, plain), 18.5f);
        }

        // The header is 24.5 units tall with a 0.6-unit edge below it. R46, a 3-unit gap and
        // TARNWELL are centred as one group on x = 316. R46 always takes the dark palette's
        // accent.
        void header (const Canvas& c, float width)
        {
            c.g.setColour (c.p.header);
            c.g.fillRect (Rect (0.0f, 0.0f, width, 24.5f));
            c.g.setColour (c.p.headerEdge);
            c.g.fillRect (Rect (0.0f, 24.5f, width, 0.6f));

            const auto r46 = Typography::bold (8.5f);
            const auto wordmark = Typography::condensedBold (8.5f);
            const auto w1 = Typography::width ("R46", r46), w2 = Typography::width ("TARNWELL", wordmark);
            const auto left = 316.0f - (w1 + w2 + 3.0f) * 0.5f;
            Typography::drawCentred (c.g, "R46", { left + w1 * 0.5f, 12.5f }, r46, Palette::get (artwork::Theme::dark).accent);
            Typography::drawCentred (c.g, "TARNWELL", { left + w1 + 3.0f + w2 * 0.5f, 12.5f }, wordmark, c.p.textOnHeader);
        }

        void fullLayout (const Canvas& c)
        {
            // Six plates back the full layout's groups; they are drawn before the scales so the
            // scales land on top.
            c.plate ({ 5.0f, 28.0f, 253.0f, 235.0f });
            c.plate ({ 262.0f, 28.0f, 145.0f, 378.0f });
            c.plate ({ 411.0f, 28.0f, 262.0f, 235.0f });
            c.plate ({ 677.0f, 28.0f, 252.0f, 233.0f });
            c.plate ({ 5.0f, 267.0f, 253.0f, 139.0f });
            c.plate ({ 411.0f, 267.0f, 516.0f, 139.0f });

            thresholdCluster (c, square (89.0f, 95.5f, 112.5f), { 15.5f, 59.5f, 76.0f, 201.5f }, { 186.5f, 59.5f, 76.0f, 201.5f }, 38.0f);

            const Rect psi (405.0f, 59.5f, 76.0f, 201.5f), knee (577.0f, 59.5f, 76.0f, 201.5f);
            ratioCluster (c, { 473.5f, 95.5f, 112.5f, 130.0f }, psi, knee);
            c.name ("PSI", {}, { psi.getCentreX() + 4.0f, 38.0f });
            c.name ("RATIO", ": 1", { 529.75f, 38.0f });
            c.name ("KNEE", "dB", { 622.0f, 38.0f });

            // Link and OverDrive.
            const Rect link (260.0f, 59.0f, 152.0f, 64.5f);
            c.faderScale (geometry::linkCurve(), link, labels ({ 0, 20, 40, 60, 80, 100 }, 0.0f, 100.0f, 1.0f, plain), 15.0f);
            c.name ("LINK", "%", { 366.0f, 38.0f });

            const Rect od (289.0f, 144.5f, 95.0f, 82.0f);
            const auto odKnob = knobs::roundKnobFor (artwork::Picture::overdrive);
            // The knob's centre and radius are halved because its geometry is in pixels, two to
            // each design unit.
            const Point odCentre (od.getX() + odKnob.centre.x * 0.5f, od.getY() + odKnob.centre.y * 0.5f);
            c.roundScale (odCentre, odKnob.radius * 0.5f, labels ({ 0, 10, 25, 50, 100 }, 0.0f, 100.0f, 0.6f, plain));
            c.name ("OVERDRIVE", "%", { odCentre.x, 133.0f });

            // The lower row.
            const auto roundKnob = [&] (float x, const juce::String& name, const juce::String& unit, const std::vector<Label>& marks) {
                const Point centre (x + 34.5f, 310.0f + 34.5f);
                c.roundScale (centre, 32.0f, marks);
                c.name (name, unit, { centre.x, 389.0f });
            };

            const auto trim = labels ({ -18, -12, -6, 0, 6, 12, 18 }, -18.0f, 18.0f, 1.0f, signedValue);
            roundKnob (55.0f, "TX IN", "dB", labels ({ -9, -6, -3, 0, 3, 6, 9 }, -9.0f, 9.0f, 1.0f, signedValue));
            roundKnob (164.0f, "BIAS", "dB", trim);
            roundKnob (442.0f, "MAKEUP", "dB", trim);
            roundKnob (553.5f, "MIX", "%", labels ({ 0, 25, 50, 75, 100 }, 0.0f, 100.0f, 1.0f, plain));

            const Rect arch (260.0f, 260.5f, 152.0f, 64.5f);
            const char* hpf[10] = { "OFF", "10", "20", "30", "50", "70", "80", "130", "220", "350" };
            std::vector<Label> hpfMarks;

            // The HPF marks are spaced evenly by step, i / 9, rather than by frequency value.
            for (int i = 0; i < 10; ++i)
                hpfMarks.push_back ({ (float) i / 9.0f, hpf[i] });

            c.faderScale (geometry::archCurve(), arch, hpfMarks, 14.0f, 6.6f);
            c.name ("SC HPF", "Hz", { 336.0f, 287.0f });

            // The small output trim sits above the Mix knob.
            const Point outCentre (619.5f, 294.5f);
            // The small output trim has a radius of 10.1, three marks and a 6-unit font.
            c.roundScale (outCentre, 10.1f, labels ({ -18, 0, 18 }, -18.0f, 18.0f, 1.0f, signedValue), 6.0f);
            c.name ("OUT", {}, { 644.5f, 287.0f });

            const Rect dynamics (682.5f, 270.0f, 241.5f, 79.5f);
            c.faderScale (geometry::dynamicsCurve(), dynamics, labels ({ 0, 25, 50, 75, 100 }, 0.0f, 100.0f, 1.0f, plain), 15.0f);
            c.name ("DYNAMICS", "%", { dynamics.getCentreX(), 362.0f });
        }

        void compactLayout (const Canvas& c)
        {
            c.plate ({ 4.0f, 28.0f, 256.0f, 249.0f });
            c.plate ({ 264.0f, 28.0f, 88.0f, 249.0f });
            c.plate ({ 355.0f, 28.0f, 253.0f, 249.0f });
            c.plate ({ 611.0f, 28.0f, 84.0f, 249.0f });
            c.plate ({ 698.0f, 56.0f, 260.0f, 221.0f });

            thresholdCluster (c, square (85.5f, 95.5f, 112.5f), { 12.0f, 59.5f, 76.0f, 201.5f }, { 183.0f, 59.5f, 76.0f, 201.5f }, 38.0f);

            const Rect psi (695.5f, 64.0f, 76.0f, 201.5f), knee (867.5f, 64.0f, 76.0f, 201.5f);
            ratioCluster (c, { 765.0f, 99.5f, 112.5f, 130.0f }, psi, knee);
            c.name ("PSI", {}, { 742.0f, 270.5f });
            c.name ("RATIO", ": 1", { 821.25f, 240.0f });
            c.name ("KNEE", "dB", { 886.0f, 270.5f });

            // In the compact layout each knob's top and name position are passed in, and the name
            // sits 78 units below the top.
            const auto roundKnob = [&] (float x, float y, const juce::String& name, const juce::String& unit,
                                        const std::vector<Label>& marks, float nameX) {
                const Point centre (x + 34.5f, y + 34.5f);
                c.roundScale (centre, 32.0f, marks);
                c.name (name, unit, { nameX, y + 78.0f });
            };

            const auto trim = labels ({ -18, -12, -6, 0, 6, 12, 18 }, -18.0f, 18.0f, 1.0f, signedValue);
            roundKnob (273.5f, 84.5f, "TX IN", "dB", labels ({ -9, -6, -3, 0, 3, 6, 9 }, -9.0f, 9.0f, 1.0f, signedValue), 296.0f);
            // The limiter-mode lamp sits over the top of the Makeup scale here.
            auto trimBelowLamp = trim;
            // Removes the fourth mark, the 0 of −18 to 18, which the limiter-mode lamp covers.
            trimBelowLamp.erase (trimBelowLamp.begin() + 3);
            roundKnob (273.5f, 190.0f, "MAKEUP", "dB", trimBelowLamp, 308.0f);
            roundKnob (619.0f, 190.0f, "MIX", "%", labels ({ 0, 25, 50, 75, 100 }, 0.0f, 100.0f, 1.0f, plain), 653.5f);

            const char* hpf[10] = { "OFF", "10", "20", "30", "50", "70", "80", "130", "220", "350" };
            std::vector<Label> hpfMarks;

            for (int i = 0; i < 10; ++i)
                hpfMarks.push_back ({ (float) i / 9.0f, hpf[i] });

            // In the compact layout the SC HPF is a round knob, with the same ten step marks the
            // full layout puts on its arch fader.
            roundKnob (619.0f, 84.0f, "SC HPF", "Hz", hpfMarks, 653.5f);
        }
    }

    // The whole image is filled with the gradient before any transform, so it also covers any area
    // below the scaled design.
    juce::Image panel (const Palette& p, int width, int height, bool compact)
    {
        // Opaque: stored and decoded without an alpha channel.
        juce::Image image (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (p.panelTop, 0.0f, 0.0f, p.panelBottom, 0.0f, (float) height, false));
        g.fillAll();

        // The scale is width / 962, so an image 1924 wide gives 2.0: two pixels per design unit.
        g.addTransform (juce::AffineTransform::scale ((float) width / 962.0f));
        const Canvas canvas { g, p };
        header (canvas, 962.0f);

        if (compact)
            compactLayout (canvas);
        else
            fullLayout (canvas);

        return image;
    }

    // The overlay starts fully transparent and paints only the patch, at the same 962-unit scale
    // as the panel.
    juce::Image monoOverlay (const Palette& p, int width, int height)
    {
        // Covers the stereo link, which a mono input does not offer.
        juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale ((float) width / 962.0f));

        // The patch sits just inside the full layout's centre plate, which starts at (262, 28) and
        // is 145 wide.
        const Rect patch (264.0f, 29.5f, 142.0f, 98.0f);
        drawing::fillVertical (g, patch, p.plate, p.plate.interpolatedWith (p.panelBottom, 0.15f), 5.0f);
        Typography::drawCentred (g, "LINK", { patch.getCentreX(), patch.getY() + 8.5f }, Typography::condensedBold (8.6f),
                                 p.textDim.withAlpha (0.6f));
        Typography::drawCentred (g, "MONO INPUT", patch.getCentre().translated (0.0f, 6.0f), Typography::condensedBold (9.0f),
                                 p.textDim);
        return image;
    }
}
