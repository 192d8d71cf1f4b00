#pragma once

#include "look/FilmStrip.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace meters
{
    /** A small film-strip meter of gain reduction: polls one value source (dB of
        reduction, 0 for none) every 40 ms, glides toward each new reading and
        shows it as a frame of its strip, optionally with the number. */
    class GRMeter : public juce::Component, public juce::MultiTimer
    {
    public:
        /** Which strip: the output stage's bar, or the sections' ring (themed). */
        enum GRTypes
        {
            outputStage = 0,
            sections = 1
        };

        GRMeter (GRTypes type, std::function<float()>&& source, int frames, bool noText, float skew);
        ~GRMeter() override;

        void paint (juce::Graphics&) override;
        void resized() override;
        void timerCallback (int timerID) override;

        /** Names the strip of the current type and theme; the panel calls it after
            writing `theme`. */
        void setup();

        /** The frame the meter shows for its current value; -1 when it draws none. */
        int currentFrame() const;

        /** The number as drawn. */
        juce::String valueText() const;

        /** What a paint would draw now: the frame and, unless hidden, the number. */
        struct Look
        {
            int frame = -1;
            juce::String text;

            bool operator== (const Look& other) const { return frame == other.frame && text == other.text; }
            bool operator!= (const Look& other) const { return ! operator== (other); }
        };

        Look currentLook() const;

        std::function<float()> source;
        int frameCount;
        int rate = 44100;
        FilmStrip frames;
        juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> shown;
        float latest = -100.0f;
        float previous = -99.0f;
        int theme = 0;
        juce::Font font { 17.0f, juce::Font::plain };
        juce::Rectangle<float> textArea, stripArea;
        bool noText;
        float fullScale = 12.0f;
        float skew;
        GRTypes type;

        static constexpr int tickMilliseconds = 40;
        static constexpr int stepsPerTick = 101;

    private:
        void showChanges();

        // What the meter last asked to be painted; a tick that would draw the
        // same repaints nothing.
        Look requested;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GRMeter)
    };
}
