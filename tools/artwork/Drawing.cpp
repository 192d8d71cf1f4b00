/*
 * Holds drawing helpers that the painters share. strip builds a film strip by painting each frame
 * through a callback into one tall transparent image. The rest draw straight onto the caller's
 * Graphics and keep no state: gradient fills, layered shadows and glows, and composite knob, LED
 * and header-key shapes. The composites build on the simpler helpers: led uses glowDot when lit,
 * and headerKey uses fillVertical, led and the Typography helpers.
 */
#include "Drawing.h"

#include "Typography.h"

namespace drawing
{
    juce::Image strip (int width, int height, int frames,
                       const std::function<void (juce::Graphics&, int, float)>& paintFrame)
    {
        juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        // Integer division: any rows left over when height is not a multiple of frames stay
        // transparent. Example: 300 high with 4 frames gives 75 px per frame, and frame 2 gets
        // proportion 2/3.
        const auto frameHeight = height / frames;

        for (int i = 0; i < frames; ++i)
        {
            // The saved state restores clip and origin after each frame, so the next frame's clip
            // and offset start from the whole image instead of stacking on the last.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (0, i * frameHeight, width, frameHeight);
            g.setOrigin (0, i * frameHeight);
            // A single frame gets proportion 0, which avoids dividing by zero.
            paintFrame (g, i, frames > 1 ? (float) i / (float) (frames - 1) : 0.0f);
        }

        return image;
    }

    void fillVertical (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour top, juce::Colour bottom, float corner)
    {
        g.setGradientFill (juce::ColourGradient (top, r.getX(), r.getY(), bottom, r.getX(), r.getBottom(), false));
        g.fillRoundedRectangle (r, corner);
    }

    void softShadow (juce::Graphics& g, juce::Rectangle<float> r, float corner, float spread, float alpha)
    {
        // A few widening translucent outlines: flat enough to compress well.
        for (int i = 3; i >= 1; --i)
        {
            // Layers go largest first. Spread 6 grows the outline by 6, 4 and 2 and shifts it down
            // by 3, 2 and 1. Each layer adds alpha / 3, so the overlap under the shape builds
            // toward alpha.
            const auto grow = spread * (float) i / 3.0f;
            g.setColour (juce::Colours::black.withAlpha (alpha / 3.0f));
            g.fillRoundedRectangle (r.expanded (grow).translated (0.0f, grow * 0.5f), corner + grow);
        }
    }

    void glowDot (juce::Graphics& g, juce::Point<float> c, float radius, juce::Colour colour)
    {
        // Four layers by diameter: a halo at 4r, a second at 2.6r, the solid core at 2r, and a
        // 0.8r highlight nudged up and left.
        g.setColour (colour.withAlpha (0.25f));
        g.fillEllipse (juce::Rectangle<float> (radius * 4.0f, radius * 4.0f).withCentre (c));
        g.setColour (colour.withAlpha (0.45f));
        g.fillEllipse (juce::Rectangle<float> (radius * 2.6f, radius * 2.6f).withCentre (c));
        g.setColour (colour);
        g.fillEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (c));
        g.setColour (juce::Colours::white.withAlpha (0.6f));
        g.fillEllipse (juce::Rectangle<float> (radius * 0.8f, radius * 0.8f).withCentre (c.translated (-radius * 0.2f, -radius * 0.2f)));
    }

    void knobBody (juce::Graphics& g, const Palette& p, juce::Point<float> c, float r)
    {
        const auto body = juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (c);
        g.setColour (juce::Colours::black.withAlpha (0.28f));
        // The drop shadow is a little larger than the body and offset downward.
        g.fillEllipse (body.expanded (r * 0.06f).translated (0.0f, r * 0.08f));
        g.setGradientFill (juce::ColourGradient (p.knobTop, c.x, body.getY(), p.knobBottom, c.x, body.getBottom(), false));
        g.fillEllipse (body);
        g.setColour (p.knobRim);
        // The rim scales with the radius but is never thinner than 1 px.
        g.drawEllipse (body.reduced (0.5f), juce::jmax (1.0f, r * 0.03f));

        // The cap is inset by 14% of the radius, and its gradient runs bottom to top, the reverse
        // of the body's.
        const auto cap = body.reduced (r * 0.14f);
        g.setGradientFill (juce::ColourGradient (p.knobBottom.interpolatedWith (p.knobTop, 0.6f), c.x, cap.getBottom(),
                                                 p.knobCap, c.x, cap.getY(), false));
        g.fillEllipse (cap);
        g.setColour (p.knobTop.withAlpha (0.5f));
        g.drawEllipse (cap, juce::jmax (0.8f, r * 0.015f));
    }

    void led (juce::Graphics& g, juce::Point<float> c, float radius, juce::Colour colour, bool on)
    {
        if (on)
        {
            glowDot (g, c, radius, colour);
            return;
        }

        // An unlit LED is a near-black socket with a darkened, desaturated dot of its colour.
        g.setColour (juce::Colour (0xff08090b));
        g.fillEllipse (juce::Rectangle<float> (radius * 2.2f, radius * 2.2f).withCentre (c));
        g.setColour (colour.withMultipliedBrightness (0.3f).withMultipliedSaturation (0.6f));
        g.fillEllipse (juce::Rectangle<float> (radius * 1.6f, radius * 1.6f).withCentre (c));
    }

    void headerKey (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& label, bool on,
                    juce::Colour ledColour, bool withLed)
    {
        // Keys always use the dark palette, whatever theme is being drawn.
        const auto& p = Palette::get (artwork::Theme::dark);
        const auto key = r.reduced (1.5f);
        const auto corner = key.getHeight() * 0.18f;

        g.setColour (juce::Colours::black);
        g.fillRoundedRectangle (key.expanded (1.0f), corner + 1.0f);
        fillVertical (g, key, on ? juce::Colour (0xff3a3f47) : juce::Colour (0xff2c3036),
                      on ? juce::Colour (0xff2a2e34) : juce::Colour (0xff1d2024), corner);
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.drawLine (key.getX() + corner, key.getY() + 1.0f, key.getRight() - corner, key.getY() + 1.0f, 1.0f);

        auto textArea = key;

        if (withLed)
        {
            const auto ledRadius = key.getHeight() * 0.11f;
            const auto ledCentre = juce::Point<float> (key.getX() + key.getHeight() * 0.36f, key.getCentreY());
            led (g, ledCentre, ledRadius, ledColour, on);
            textArea = key.withTrimmedLeft (key.getHeight() * 0.58f);
        }

        const auto font = Typography::condensedBold (key.getHeight() * 0.46f);
        const auto colour = on ? p.text : p.textDim;
        auto fontToUse = font;
        const auto available = textArea.getWidth() - 4.0f;
        const auto needed = Typography::width (label, font);

        // An over-long label is squeezed horizontally, never widened. Example: 40 available and 50
        // needed gives a scale of 0.8.
        if (needed > available)
            fontToUse = font.withHorizontalScale (available / needed);

        Typography::drawCentred (g, label, textArea.getCentre(), fontToUse, colour);
    }
}
