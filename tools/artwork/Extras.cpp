/*
 * Paints two stand-alone pictures: a looping animated star field as a film strip, and a square
 * logo. starField creates its stars once from a fixed-seed random sequence, then has
 * drawing::strip paint every frame from that same list, changing only each star's brightness over
 * time. logo draws, in the dark palette, a rounded box, a dial arc, a soft-clipped waveform and a
 * text label.
 */
#include "Extras.h"

#include "Drawing.h"
#include "Geometry.h"
#include "Palette.h"
#include "Typography.h"

namespace extras
{
    juce::Image starField (int width, int height, int frames)
    {
        struct Star
        {
            float x, y, size, brightness, phase;
            int cycles;
        };
        std::vector<Star> stars;
        juce::Random random (0x52343654); // fixed: every build draws the same sky
        // Star positions stay within one frame's height because each frame is painted with its
        // origin at its own top.
        const auto frameHeight = (float) (height / frames);

        for (int i = 0; i < 70; ++i)
        {
            Star s;
            s.x = random.nextFloat() * (float) width;
            s.y = random.nextFloat() * frameHeight;
            // Sizes run from 0.8 to 2.4. Multiplying two random values makes small stars more
            // common.
            s.size = 0.8f + 1.6f * random.nextFloat() * random.nextFloat();
            s.brightness = 0.25f + 0.45f * random.nextFloat();
            s.phase = random.nextFloat();
            s.cycles = 1 + random.nextInt (3); // whole cycles per loop, so the last frame leads back to the first
            stars.push_back (s);
        }

        return drawing::strip (width, height, frames, [&] (juce::Graphics& g, int index, float) {
            // t is index / frames, so it never reaches 1: a frame after the last would equal frame
            // 0. Together with whole cycles per star, this lets the strip loop without a jump.
            const auto t = (float) index / (float) frames;

            for (auto& s : stars)
            {
                const auto twinkle = 0.5f + 0.5f * std::sin (2.0f * geometry::pi * ((float) s.cycles * t + s.phase));
                // Squaring the twinkle sharpens the brightness peaks, and stars fainter than 0.03
                // are skipped for that frame.
                const auto alpha = s.brightness * twinkle * twinkle;

                if (alpha < 0.03f)
                    continue;

                const juce::Point<float> c (s.x, s.y);
                g.setColour (juce::Colour (0xffdfe8ff).withAlpha (alpha * 0.35f));
                g.fillEllipse (juce::Rectangle<float> (s.size * 3.0f, s.size * 3.0f).withCentre (c));
                g.setColour (juce::Colour (0xfff4f7ff).withAlpha (alpha));
                g.fillEllipse (juce::Rectangle<float> (s.size, s.size).withCentre (c));

                // Only stars larger than 1.8 get cross arms, and the arms lengthen as the star
                // brightens.
                if (s.size > 1.8f)
                {
                    g.setColour (juce::Colour (0xfff4f7ff).withAlpha (alpha * 0.5f));
                    const auto arm = s.size * 2.6f * twinkle;
                    g.drawLine (c.x - arm, c.y, c.x + arm, c.y, 0.7f);
                    g.drawLine (c.x, c.y - arm, c.x, c.y + arm, 0.7f);
                }
            }
        });
    }

    juce::Image logo (int size)
    {
        const auto& p = Palette::get (artwork::Theme::dark);
        juce::Image image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        const auto s = (float) size;
        const auto box = juce::Rectangle<float> (s, s).reduced (s * 0.06f);

        drawing::fillVertical (g, box, juce::Colour (0xff2b3038), juce::Colour (0xff15171b), s * 0.16f);
        g.setColour (juce::Colour (0xff3d434c));
        g.drawRoundedRectangle (box, s * 0.16f, s * 0.008f);

        // A dial whose arc is held down, the way the processor holds a peak.
        const auto c = juce::Point<float> (s * 0.5f, s * 0.47f);
        const auto r = s * 0.27f;
        juce::Path track, value;
        // The track covers the knob's full angle range, while the coloured value arc stops at 0.68
        // of it.
        track.addCentredArc (c.x, c.y, r, r, 0.0f, geometry::knobAngle (0.0f), geometry::knobAngle (1.0f), true);
        value.addCentredArc (c.x, c.y, r, r, 0.0f, geometry::knobAngle (0.0f), geometry::knobAngle (0.68f), true);
        const juce::PathStrokeType stroke (s * 0.045f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        g.setColour (juce::Colour (0xff0d0f12));
        g.strokePath (track, stroke);
        g.setColour (p.accent);
        g.strokePath (value, stroke);

        // A waveform whose peaks are flattened where it crosses the dial.
        juce::Path wave;

        for (int i = 0; i <= 200; ++i)
        {
            // There are 201 points across 1.64r centred on the dial, giving two full sine periods
            // over 4π.
            const auto x = c.x - r * 0.82f + r * 1.64f * (float) i / 200.0f;
            const auto phase = (float) i / 200.0f * 4.0f * geometry::pi;
            auto y = std::sin (phase) * r * 0.5f;
            // tanh soft-clips the wave. The raw peak of 0.5r gives 0.5 / 0.22 ≈ 2.27, and tanh ≈
            // 0.98, so peaks flatten at about 0.215r.
            y = std::tanh (y / (r * 0.22f)) * r * 0.22f;
            const juce::Point<float> pt (x, c.y + y);

            if (i == 0)
                wave.startNewSubPath (pt);
            else
                wave.lineTo (pt);
        }

        g.setColour (p.text);
        g.strokePath (wave, juce::PathStrokeType (s * 0.022f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        Typography::drawCentred (g, "R46", { c.x, s * 0.8f }, Typography::bold (s * 0.12f), p.text);
        return image;
    }
}
