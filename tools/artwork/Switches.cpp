/*
 * Draws the header and panel switch artwork as vertical filmstrips through drawing::strip, with
 * one frame per switch state. Each lambda draws its frame in a rectangle at the origin that is
 * height divided by the frame count tall, and uses the frame index to choose the state. Header
 * pieces take the dark palette through headerPalette, while panel pieces take the caller's
 * palette. Most two-frame strips draw the pressed or lit state at index 1. In compareSwitch,
 * layoutSwitch and meterModeSwitch the index instead picks which half or glyph is active. modeLamp
 * and dynamicsLamp share lampLens.
 */
#include "Switches.h"

#include "Drawing.h"
#include "Geometry.h"
#include "Typography.h"

namespace switches
{
    namespace
    {
        // Header artwork always uses the dark palette, so these header functions take no Palette
        // argument.
        const Palette& headerPalette() { return Palette::get (artwork::Theme::dark); }
    }

    juce::Image headerToggle (int width, int height, const juce::String& label, juce::Colour led)
    {
        // The header keys are too small for an LED beside their names: the whole
        // key lights in its colour instead.
        return drawing::strip (width, height, 2, [&] (juce::Graphics& g, int index, float) {
            // Float division, so an odd strip height gives each frame a fractional bottom edge.
            const juce::Rectangle<float> r (0.0f, 0.0f, (float) width, (float) height / 2.0f);
            // The key text is left empty so that the label can be drawn below and squeezed to fit.
            drawing::headerKey (g, r, {}, index == 1, led, false);
            const auto key = r.reduced (1.5f);

            if (index == 1)
            {
                // The lit frame gets a translucent wash over the key, then a solid bar 1.6 high
                // and 2 above the bottom edge, spanning the middle 40% of the width because 30% is
                // cut from each side.
                g.setColour (led.withAlpha (0.2f));
                g.fillRoundedRectangle (key.reduced (1.0f), key.getHeight() * 0.16f);
                g.setColour (led);
                g.fillRoundedRectangle (key.reduced (key.getWidth() * 0.3f, 0.0f).withHeight (1.6f).withBottomY (key.getBottom() - 2.0f), 0.8f);
            }

            auto font = Typography::condensedBold (key.getHeight() * 0.46f);
            // This allows 3 px of padding on each side of the label.
            const auto available = key.getWidth() - 6.0f, needed = Typography::width (label, font);

            // Example: a label needing 60 px where 50 are available gets a horizontal scale of
            // 0.833, so it keeps its height and narrows to fit.
            if (needed > available)
                font = font.withHorizontalScale (available / needed);

            // The lit label is the LED colour mixed 35% toward white so it stands out on the wash.
            Typography::drawCentred (g, label, key.getCentre().translated (0.0f, -0.5f), font,
                                     index == 1 ? led.interpolatedWith (juce::Colours::white, 0.35f) : headerPalette().textDim);
        });
    }

    juce::Image headerStepped (int width, int height, const juce::StringArray& positions, const juce::String& caption)
    {
        // There is one frame per position. Frame 0 draws an unlit key, and every later position
        // lights it in the accent colour.
        const auto frames = positions.size();
        const auto& p = headerPalette();

        return drawing::strip (width, height, frames, [&] (juce::Graphics& g, int index, float) {
            // Integer division, so frames have whole-pixel heights; for example 100 px over 3
            // positions gives 33 px frames.
            const juce::Rectangle<float> r (0.0f, 0.0f, (float) width, (float) (height / frames));
            drawing::headerKey (g, r, {}, index > 0, p.accent, false);

            const auto key = r.reduced (1.5f);
            // The caption sits 27% down the key in a smaller font, and the position name 64% down
            // in a larger one.
            Typography::drawCentred (g, caption, { key.getCentreX(), key.getY() + key.getHeight() * 0.27f },
                                     Typography::condensedBold (key.getHeight() * 0.33f), p.textDim);
            Typography::drawCentred (g, positions[index], { key.getCentreX(), key.getY() + key.getHeight() * 0.64f },
                                     Typography::condensedBold (key.getHeight() * 0.42f), index > 0 ? p.accentGlow : p.text);

            // One dot per position along the bottom edge, the current one lit.
            const auto dotY = key.getBottom() - 3.5f;
            const auto spacing = 5.0f;
            // This centres the row of dots. Example: 3 positions put firstX 5 left of centre, so
            // the dots fall at centre-5, centre and centre+5.
            const auto firstX = key.getCentreX() - spacing * (float) (frames - 1) * 0.5f;

            for (int i = 0; i < frames; ++i)
            {
                g.setColour (i == index ? p.accentGlow : p.grooveEdge);
                // Each dot is 2.4 across, so 5 px spacing leaves a 2.6 gap between dots.
                g.fillEllipse (juce::Rectangle<float> (2.4f, 2.4f).withCentre ({ firstX + spacing * (float) i, dotY }));
            }
        });
    }

    juce::Image arrow (int width, int height, bool pointsLeft)
    {
        const auto& p = headerPalette();

        return drawing::strip (width, height, 2, [&] (juce::Graphics& g, int index, float) {
            const juce::Rectangle<float> r (0.0f, 0.0f, (float) width, (float) height / 2.0f);
            drawing::headerKey (g, r, {}, index == 1, p.accent, false);

            const auto c = r.getCentre();
            // s is 20% of the key width. The chevron is 2.6s tall, with its tip 0.6s on one side
            // of centre and its ends 0.6s on the other.
            const auto s = r.getWidth() * 0.2f;
            juce::Path chevron;
            // With pointsLeft the tip lies left of centre and the arms open to the right;
            // otherwise it is mirrored.
            const auto dir = pointsLeft ? 1.0f : -1.0f;
            chevron.startNewSubPath (c.x + dir * s * 0.6f, c.y - s * 1.3f);
            chevron.lineTo (c.x - dir * s * 0.6f, c.y);
            chevron.lineTo (c.x + dir * s * 0.6f, c.y + s * 1.3f);
            g.setColour (index == 1 ? p.accentGlow : p.text);
            g.strokePath (chevron, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        });
    }

    juce::Image compareSwitch (int width, int height)
    {
        const auto& p = headerPalette();

        return drawing::strip (width, height, 2, [&] (juce::Graphics& g, int index, float) {
            const juce::Rectangle<float> r (0.0f, 0.0f, (float) width, (float) height / 2.0f);
            // The key body is never drawn lit here; the active side shows through the inset box
            // instead.
            drawing::headerKey (g, r, {}, false, p.accent, false);

            const auto key = r.reduced (1.5f);
            const auto half = key.getWidth() * 0.5f;
            const auto font = Typography::bold (key.getHeight() * 0.5f);

            for (int side = 0; side < 2; ++side)
            {
                // Side 0 is the left half and side 1 the right. Each half is inset 3 horizontally
                // and 3.5 vertically.
                const auto area = key.withX (key.getX() + half * (float) side).withWidth (half).reduced (3.0f, 3.5f);
                const auto active = side == index;

                if (active)
                {
                    g.setColour (p.accent.withAlpha (0.22f));
                    g.fillRoundedRectangle (area, 3.0f);
                    g.setColour (p.accent.withAlpha (0.7f));
                    g.drawRoundedRectangle (area, 3.0f, 1.0f);
                }

                Typography::drawCentred (g, side == 0 ? "A" : "B", area.getCentre(), font, active ? p.accentGlow : p.textDim);
            }
        });
    }

    juce::Image compareCopy (int width, int height)
    {
        const auto& p = headerPalette();

        // Frames 0 and 1 copy A into B (A is shown), frames 2 and 3 copy B into A.
        return drawing::strip (width, height, 4, [&] (juce::Graphics& g, int index, float) {
            const juce::Rectangle<float> r (0.0f, 0.0f, (float) width, (float) height / 4.0f);
            // Odd frame indices draw the pressed key.
            const auto on = (index % 2) == 1;
            drawing::headerKey (g, r, {}, on, p.accent, false);
            // The literal is split so that the final letter is not read as part of the hex escape
            // before it.
            const auto text = index < 2 ? juce::String (juce::CharPointer_UTF8 ("A\xe2\x86\x92"
                                                                                "B"))
                                        : juce::String (juce::CharPointer_UTF8 ("B\xe2\x86\x92"
                                                                                "A"));
            Typography::drawCentred (g, text, r.getCentre(), Typography::bold (r.getHeight() * 0.42f),
                                     on ? p.accentGlow : p.text);
        });
    }

    juce::Image menuButton (int width, int height)
    {
        const auto& p = headerPalette();

        return drawing::strip (width, height, 2, [&] (juce::Graphics& g, int index, float) {
            const juce::Rectangle<float> r (0.0f, 0.0f, (float) width, (float) height / 2.0f);
            drawing::headerKey (g, r, {}, index == 1, p.accent, false);
            const auto colour = index == 1 ? p.accentGlow : p.text;
            const auto key = r.reduced (1.5f);
            // The icon's centre is 0.45 key-heights in from the left edge. Its three 10-by-2 bars
            // step 5 px apart, with tops at 5.5 above, 0.5 above and 4.5 below the key's centre.
            const auto x = key.getX() + key.getHeight() * 0.45f;

            for (int line = 0; line < 3; ++line)
            {
                g.setColour (colour);
                g.fillRoundedRectangle ({ x - 5.0f, key.getCentreY() - 5.5f + 5.0f * (float) line, 10.0f, 2.0f }, 1.0f);
            }

            // The label is shifted right by 0.32 key-heights to clear the icon on its left.
            Typography::drawCentred (g, "MENU", { key.getCentreX() + key.getHeight() * 0.32f, key.getCentreY() },
                                     Typography::condensedBold (key.getHeight() * 0.44f), colour);
        });
    }

    juce::Image panelKey (const Palette& p, int width, int height, const juce::String& keyText,
                          const juce::String& nameBelow, float keyShare)
    {
        return drawing::strip (width, height, 2, [&] (juce::Graphics& g, int index, float) {
            const juce::Rectangle<float> frame (0.0f, 0.0f, (float) width, (float) height / 2.0f);
            // keyShare is the fraction of the frame given to the key, and the rest goes to the
            // name. Example: 0.6 of a 40 px frame gives a 24 px key and a 16 px name area with a
            // 9.92 font. An empty nameBelow leaves that area blank.
            const auto keyArea = frame.withHeight (frame.getHeight() * keyShare);
            // keyText goes to headerKey rather than being drawn here, and the lit colour comes
            // from the caller's palette.
            drawing::headerKey (g, keyArea, keyText, index == 1, p.accentGlow);

            if (nameBelow.isNotEmpty())
            {
                const auto nameArea = frame.withTrimmedTop (keyArea.getHeight());
                Typography::drawCentred (g, nameBelow, nameArea.getCentre(),
                                         Typography::condensedBold (nameArea.getHeight() * 0.62f), p.text);
            }
        });
    }

    juce::Image saveSizeButton (const Palette& p, int width, int height)
    {
        return drawing::strip (width, height, 2, [&] (juce::Graphics& g, int index, float) {
            const juce::Rectangle<float> r (0.0f, 0.0f, (float) width, (float) height / 2.0f);
            const auto box = r.reduced (1.5f, 2.0f);
            // Frame 1 swaps the plate fill and edge for an accent wash and an accent border.
            g.setColour (index == 1 ? p.accent.withAlpha (0.3f) : p.plate);
            g.fillRoundedRectangle (box, 3.0f);
            g.setColour (index == 1 ? p.accent : p.plateEdge);
            g.drawRoundedRectangle (box, 3.0f, 1.0f);
            Typography::drawCentred (g, "SIZE", box.getCentre(), Typography::condensedBold (box.getHeight() * 0.62f),
                                     index == 1 ? p.accent : p.textDim);
        });
    }

    juce::Image layoutSwitch (const Palette& p, int width, int height)
    {
        // Two panel glyphs, the tall one for the full layout and the short one for
        // the compact layout; the one in force is lit.
        return drawing::strip (width, height, 2, [&] (juce::Graphics& g, int index, float) {
            const juce::Rectangle<float> r (0.0f, 0.0f, (float) width, (float) height / 2.0f);
            const auto box = r.reduced (1.5f, 1.5f);
            g.setColour (p.plate);
            g.fillRoundedRectangle (box, 4.0f);
            g.setColour (p.plateEdge);
            g.drawRoundedRectangle (box, 4.0f, 1.0f);

            const auto glyphWidth = box.getWidth() * 0.3f;
            // The full glyph is 30% of the box width, inset 14% from the left and 5 px from the
            // top and bottom. The compact glyph mirrors it from the right, and trimming its top by
            // 32% keeps both bottoms aligned.
            const juce::Rectangle<float> full (box.getX() + box.getWidth() * 0.14f, box.getY() + 5.0f, glyphWidth, box.getHeight() - 10.0f);
            const auto compact = full.withX (box.getRight() - box.getWidth() * 0.14f - glyphWidth)
                                     .withTrimmedTop (full.getHeight() * 0.32f);

            for (int i = 0; i < 2; ++i)
            {
                const auto area = i == 0 ? full : compact;
                const auto active = i == index;
                // An inactive glyph is only outlined, in dim text at 60% alpha. The active one
                // also gets an accent fill inset by 2.
                g.setColour (active ? p.accent : p.textDim.withAlpha (0.6f));
                g.drawRoundedRectangle (area, 2.0f, 1.6f);

                if (active)
                {
                    g.setColour (p.accent.withAlpha (0.3f));
                    g.fillRoundedRectangle (area.reduced (2.0f), 1.5f);
                }
            }
        });
    }

    juce::Image themeSwitch (int width, int height)
    {
        const auto& p = headerPalette();

        // Off is the dark theme (a moon), on the bright theme (a sun).
        return drawing::strip (width, height, 2, [&] (juce::Graphics& g, int index, float) {
            const juce::Rectangle<float> r (0.0f, 0.0f, (float) width, (float) height / 2.0f);
            // The disc is inset 2.5 and sits on a dark shadow 1 px wider. Its gradient uses fixed
            // colours, not palette ones.
            const auto disc = r.reduced (2.5f);
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.fillEllipse (disc.expanded (1.0f));
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3a3f47), disc.getCentreX(), disc.getY(),
                                                     juce::Colour (0xff1b1e22), disc.getCentreX(), disc.getBottom(), false));
            g.fillEllipse (disc);

            const auto c = disc.getCentre();
            // s is 20% of the disc width. The sun has radius s, and the moon has radius 1.6s with
            // a bite of radius 1.4s offset up and to the right.
            const auto s = disc.getWidth() * 0.2f;

            if (index == 1)
            {
                g.setColour (juce::Colour (0xffffc857));
                g.fillEllipse (juce::Rectangle<float> (s * 2.0f, s * 2.0f).withCentre (c));

                for (int ray = 0; ray < 8; ++ray)
                {
                    // There are eight rays at 45-degree steps, running from 1.45s to 2s so they
                    // stay clear of the sun's edge at radius s. They keep the colour set for the
                    // sun.
                    const auto a = (float) ray * geometry::pi / 4.0f;
                    g.drawLine ({ geometry::polar (c, s * 1.45f, a), geometry::polar (c, s * 2.0f, a) }, 2.0f);
                }
            }
            else
            {
                juce::Path moon;
                moon.addEllipse (juce::Rectangle<float> (s * 3.2f, s * 3.2f).withCentre (c));
                juce::Path bite;
                bite.addEllipse (juce::Rectangle<float> (s * 2.8f, s * 2.8f).withCentre (c.translated (s * 1.0f, -s * 0.7f)));
                // Clipping to the moon means the bite only darkens pixels inside the moon, which
                // leaves a crescent. restoreState removes that clip afterwards.
                g.saveState();
                g.reduceClipRegion (moon);
                g.setColour (p.text);
                g.fillPath (moon);
                g.setColour (juce::Colour (0xff2a2e34));
                g.fillPath (bite);
                g.restoreState();
            }
        });
    }

    juce::Image meterModeSwitch (const Palette& p, int width, int height)
    {
        // Frame 0 shows levels, frame 1 gain reduction.
        return drawing::strip (width, height, 2, [&] (juce::Graphics& g, int index, float) {
            const juce::Rectangle<float> r (0.0f, 0.0f, (float) width, (float) height / 2.0f);
            const auto box = r.reduced (2.0f, 3.0f);
            g.setColour (juce::Colours::black.withAlpha (0.55f));
            // A corner radius of half the height makes a pill shape. The shadow behind it is 1 px
            // larger all round.
            g.fillRoundedRectangle (box.expanded (1.0f), box.getHeight() * 0.5f);
            g.setColour (p.meterFace.interpolatedWith (p.meterInk, 0.12f));
            g.fillRoundedRectangle (box, box.getHeight() * 0.5f);

            const auto half = box.getWidth() * 0.5f;
            // The knob is half the box wide and is shifted by half a width per index, so frame 0
            // covers LVL and frame 1 covers GR. The covered label is drawn black and the other is
            // dimmed.
            const auto knob = box.withWidth (half).translated (half * (float) index, 0.0f).reduced (2.0f);
            g.setColour (p.accent);
            g.fillRoundedRectangle (knob, knob.getHeight() * 0.5f);

            const auto font = Typography::condensedBold (box.getHeight() * 0.5f);
            Typography::drawCentred (g, "LVL", box.withWidth (half).getCentre(), font,
                                     index == 0 ? juce::Colours::black : p.meterInk.withAlpha (0.6f));
            Typography::drawCentred (g, "GR", box.withTrimmedLeft (half).getCentre(), font,
                                     index == 1 ? juce::Colours::black : p.meterInk.withAlpha (0.6f));
        });
    }

    namespace
    {
        void lampLens (juce::Graphics& g, const Palette& p, juce::Rectangle<float> frame, juce::Colour light,
                       bool lit, const juce::String& text)
        {
            const auto c = frame.getCentre();
            // The lens radius is 34% of the frame width, so the lens is 68% of the width across,
            // centred in the frame.
            const auto r = frame.getWidth() * 0.34f;
            const auto lens = juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (c);

            // Unlit, the lens is a rim 3 px beyond it, a 1 px outline, and the light colour
            // darkened to 0.28 at the top fading to 0.12 at the bottom.
            if (! lit)
            {
                g.setColour (p.knobRim);
                g.fillEllipse (lens.expanded (3.0f));
                g.setColour (p.knobTop);
                g.drawEllipse (lens.expanded (2.0f), 1.0f);
                g.setGradientFill (juce::ColourGradient (light.withMultipliedBrightness (0.28f), c.x, lens.getY(),
                                                         light.withMultipliedBrightness (0.12f), c.x, lens.getBottom(), false));
                g.fillEllipse (lens);
            }
            else
            {
                // Lit, it gets two halos, 0.45r out at 18% alpha and 0.2r out at 30%. A radial
                // gradient (the final true) then runs from a brighter point 0.3r above centre.
                g.setColour (light.withAlpha (0.18f));
                g.fillEllipse (lens.expanded (r * 0.45f));
                g.setColour (light.withAlpha (0.3f));
                g.fillEllipse (lens.expanded (r * 0.2f));
                g.setGradientFill (juce::ColourGradient (light.brighter (0.6f), c.x, c.y - r * 0.3f,
                                                         light, c.x, lens.getBottom(), true));
                g.fillEllipse (lens);
            }

            // The label font is 0.55r. Lit lenses take dark ink, and unlit ones take the dimmed
            // light colour.
            if (text.isNotEmpty())
                Typography::drawCentred (g, text, c, Typography::condensedBold (r * 0.55f),
                                         lit ? juce::Colour (0xff1a1208) : light.withMultipliedBrightness (0.45f));

            // The highlight is drawn last, up and to the left, over any label, and is stronger
            // when the lens is lit.
            g.setColour (juce::Colours::white.withAlpha (lit ? 0.45f : 0.12f));
            g.fillEllipse (juce::Rectangle<float> (r * 0.7f, r * 0.35f).withCentre (c.translated (-r * 0.25f, -r * 0.55f)));
        }
    }

    juce::Image modeLamp (const Palette& p, int width, int height)
    {
        // Frame 0 is the dark lamp; frames 1 (limiter) and 2 (clipper) are drawn over it.
        return drawing::strip (width, height, 3, [&] (juce::Graphics& g, int index, float) {
            const juce::Rectangle<float> r (0.0f, 0.0f, (float) width, (float) height / 3.0f);

            // The limiter lens lights in the accent colour and the clipper lens in meterRed.
            if (index == 0)
                lampLens (g, p, r, p.accent, false, {});
            else if (index == 1)
                lampLens (g, p, r, p.accent, true, "LIM");
            else
                lampLens (g, p, r, p.meterRed, true, "CLIP");
        });
    }

    juce::Image dynamicsLamp (const Palette& p, int width, int height)
    {
        return drawing::strip (width, height, 2, [&] (juce::Graphics& g, int index, float) {
            const juce::Rectangle<float> r (0.0f, 0.0f, (float) width, (float) height / 2.0f);
            // This lamp has no label. It lights in the reduction colour in frame 1.
            lampLens (g, p, r, p.reduction, index == 1, {});
        });
    }
}
