/*
 * Shows a gain-reduction reading as one frame of a film strip, optionally with its number. A 40 ms
 * timer polls the source, sanitises the value and makes it the target of a linear ramp, which each
 * tick advances. showChanges then compares the frame and text a paint would draw with the last
 * requested look, and asks for a repaint only when they differ. setup names the strip for the type
 * and theme and must run again after a theme change. paint works out the frame from the ramp
 * itself rather than from the stored look.
 */
#include "editor/GRMeter.h"

#include "editor/MeterScale.h"
#include "look/ScreenPresence.h"

#include <cmath>

namespace meters
{
    namespace
    {
        // Readings below this count as no reduction at all.
        constexpr float smallestReading = 0.001f;
    }

    GRMeter::GRMeter (GRTypes typeToUse, std::function<float()>&& sourceToUse, int numFrames, bool hideText, float skewToUse)
        : source (std::move (sourceToUse)),
          frameCount (numFrames),
          noText (hideText),
          skew (skewToUse),
          type (typeToUse)
    {
        // A 0.005 s ramp at the default rate of 44100 is 220 steps, and each tick skips 101 of
        // them, so a new target is reached on the third tick, about 120 ms later.
        shown.reset (rate, 0.005);
        shown.setCurrentAndTargetValue (0.0f);
        frames.setOwner (this);
        setup();
        startTimer (0, tickMilliseconds);
    }

    GRMeter::~GRMeter() = default;

    void GRMeter::setup()
    {
        int number = frames.getImageNumber();

        if (type == outputStage)
            number = FilmStrip::numberFor (artwork::Picture::outputGrBar, theme);
        else if (type == sections)
            number = FilmStrip::numberFor (artwork::Picture::sectionGrRing, theme);

        // A zero or negative frame count sets image number 0, and currentFrame then returns -1, so
        // nothing is drawn.
        frames.setImage (frameCount > 0 ? number : 0, frameCount);
        // The full repaint that follows draws this look, so it becomes the baseline that later
        // ticks compare against.
        requested = currentLook();
        repaint();
    }

    void GRMeter::timerCallback (int timerID)
    {
        if (timerID != 0)
            return;

        if (source)
        {
            auto v = source();

            // NaN and negative infinity land on the floor like any value under 0.001; positive
            // infinity pins to full scale, which is 12 unless changed.
            if (std::isnan (v) || v < smallestReading)
                v = smallestReading;
            else if (std::isinf (v))
                v = juce::jmax (fullScale, smallestReading);

            latest = v;

            // previous holds the last tick's reading, so an unchanged value does not restart the
            // ramp.
            if (v != previous)
                shown.setTargetValue (v);
        }

        shown.skip (stepsPerTick);
        previous = latest;
        showChanges();
    }

    void GRMeter::showChanges()
    {
        // The ramp keeps moving while the window is hidden; the first tick on
        // screen again shows where it is.
        const auto look = currentLook();

        if (look == requested)
            return;

        // A frame not shown before is made off the message thread first, so the
        // paint only copies it; the meter shows the change once it is there.
        // Nothing is made for a window nobody sees.
        if (ScreenPresence::isOnScreen (*this)
            && ! frames.prepare (look.frame, [meter = juce::Component::SafePointer<GRMeter> (this)] {
                   if (meter != nullptr)
                       meter->showChanges();
               }))
            return;

        if (ScreenPresence::repaintIfSeen (*this, getLocalBounds()))
            requested = look;
    }

    GRMeter::Look GRMeter::currentLook() const
    {
        const auto frame = currentFrame();
        // The text is left empty when no frame or no number is drawn, so it cannot cause a
        // repaint.
        return { frame, frame < 0 || noText ? juce::String() : valueText() };
    }

    int GRMeter::currentFrame() const
    {
        // A zero, negative or NaN full scale gives -1 instead of being divided by.
        if (frameCount <= 0 || ! (fullScale > 0.0f))
            return -1;

        // Example: 3 dB shown at a full scale of 12 gives 0.25; a skew of 0.5 lifts that to 0.5
        // before meters::frameFor picks the frame.
        auto p = juce::jlimit (0.0f, 1.0f, juce::jmin (shown.getCurrentValue(), fullScale) / fullScale);

        if (skew != 1.0f)
            p = std::pow (p, skew);

        return frameFor (p, frameCount);
    }

    juce::String GRMeter::valueText() const
    {
        return numberText (shown.getCurrentValue(), 1);
    }

    void GRMeter::paint (juce::Graphics& g)
    {
        const auto frame = currentFrame();

        if (frame < 0)
            return;

        frames.drawFrame (g, frame, stripArea);

        if (noText)
            return;

        font.setHeight (0.86f * stripArea.getHeight());
        font.setHorizontalScale (0.65f);
        g.setFont (font);
        g.setColour (juce::Colours::limegreen);
        g.drawText (valueText(), textArea, juce::Justification::centred, true);
    }

    void GRMeter::resized()
    {
        textArea = stripArea = getLocalBounds().toFloat();
    }
}
