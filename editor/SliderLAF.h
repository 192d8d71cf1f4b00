#pragma once

#include "look/FilmStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace LAFs
{
    /** The look of one knob or stepped switch, drawn from a film strip chosen by
        a type number: the frame of the slider's position, a detent picture at the
        resting value, and the slider's value box (fading in while the mouse is
        over the knob) or an inline value. One look serves one slider and is
        declared just before it (so the slider goes first); the owner attaches
        it wherever it places the slider.

        The pictures are named at construction and in setupLAF but decoded only
        when first drawn, one frame at a time; a lit frame only when a change
        in step mode flashes it.
    */
    class SliderLAF : public juce::Component, public juce::LookAndFeel_V4, public juce::MultiTimer, public juce::Label::Listener, public juce::KeyListener, public juce::Slider::Listener
    {
    public:
        enum SliderTypes
        {
            stepTwin = 0,
            osType = 10,
            limiterThreshold = 14,
            limiterRelease = 15,
            attack = 16,
            release = 17,
            threshold = 18,
            ratio = 19,
            overDrive = 20,
            txIn = 21,
            out = 22,
            bias = 23,
            link = 24,
            makeup = 25,
            mix = 26,
            psi = 27,
            knee = 28,
            dynamics = 29,
            scHpf = 30,
            hammer = 31,
            meterMode = 32,
            limiterMode = 33,
            clipperKnee = 34,
            txInCompact = 35,
            makeupCompact = 36,
            scHpfCompact = 38,
            mixCompact = 39
        };

        SliderLAF (SliderTypes type, bool stepped, bool inlineValue);
        ~SliderLAF() override;

        /** Names the strip and detent picture of the type in the current theme
            (the lit strip while litStrip is 1) and sets frameCount and numSteps.
            Decodes nothing and does not repaint; sliderType stays as built. */
        void setupLAF (SliderTypes type);

        /** The owner's switch for a control without value box: takes the text
            box away at once when already attached, else at the next attach. */
        void switchOffValueLabel();

        /** Takes the slider's events and shapes its value box for the slider's
            current bounds and the placement fields below. Called where the slider
            is placed, never from a paint: what it changes would paint again. */
        void attachTo (juce::Slider&);

        /** The pictures the next paint draws (0: none). */
        int getStripNumber() const noexcept;
        int getDetentNumber() const noexcept { return detentImage.getImageNumber(); }

        /** The frame a paint draws for a proportional position and value; -1 for none. */
        int frameIndexFor (double proportion, double value) const;

        /** True when the value rests on the detent picture. */
        bool isAtDetent (const juce::Slider&) const;

        //==============================================================================
        void mouseMove (const juce::MouseEvent&) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override {}
        void mouseUp (const juce::MouseEvent&) override {}
        void mouseDoubleClick (const juce::MouseEvent&) override;

        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

        void labelTextChanged (juce::Label*) override {}
        void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
        void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}

        void timerCallback (int timerID) override;
        void sliderValueChanged (juce::Slider*) override;

        using juce::Component::keyPressed;
        bool keyPressed (const juce::KeyPress&, juce::Component*) override;

        void editorShown (juce::Label*, juce::TextEditor&) override {}
        void editorHidden (juce::Label*, juce::TextEditor&) override;

        juce::Label* createSliderTextBox (juce::Slider&) override;
        juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

        //==============================================================================
        // Timer ids, and how long the lit strip stays after a change in step mode.
        // The lit strip's end is a timer of the look's own, so whoever owns the
        // look can stop it (and it dies with the look); each change restarts it.
        enum
        {
            fadeInTimer = 0,
            fadeOutTimer = 1,
            hideTimer = 2,
            litStripTimer = 3
        };

        static constexpr int litStripMilliseconds = 150;

        const SliderTypes sliderType;
        bool centredFrame = false;
        bool reversedStrip = false;
        bool showValueLabel = true;
        int numSteps = 3;
        const bool stepped;
        float frameCount = 100.0f;
        FilmStrip frames;
        juce::Rectangle<float> imageBounds;
        FilmStrip detentImage;
        juce::Point<float> componentSize { 90.0f, 90.0f };
        float imageWidth = 0.0f;
        juce::Point<float> imageCentre;
        juce::Component::SafePointer<juce::Label> valueLabel;
        juce::Component::SafePointer<juce::Slider> attachedSlider;
        juce::Font lookFont { 17.0f, juce::Font::plain };
        const int inlineValue;
        int theme = 1;
        juce::Rectangle<int> valueTextArea;
        int stepModeFlag = 0;
        int litStrip = 0;

    private:
        void onStepSwitchDragStart();
        void startFadeIn();
        bool fadesItsValueLabel() const;
        bool hasLiveValueLabel() const;
        void prepareLitStrip();
        void endLitStrip();

        // The lit strip of the type, held apart so the frames a flash shows
        // stay for the next flash, and only while step mode is on.
        FilmStrip litFrames;
        int litNumber = 0;

        // A change before the knob was first drawn (the panel settling as it
        // opens) was never seen, so it lights nothing.
        bool drawnOnce = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderLAF)
    };
}
