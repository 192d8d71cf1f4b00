#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "look/FilmStrip.h"

namespace LAFs
{
    /** The look of one picture button, chosen by a type number: a two-frame film
        strip (off, on; four frames for the A/B copy button), or for the text
        type a grey box with the button's text.

        The owner declares the look just before its button, sets it with
        setLookAndFeel and calls setImageArea after every placement of the
        button. The look attaches itself to the button at its first draw
        after construction or setImageArea.

        In flash mode the look switches its button off 300 ms after each mouse
        release, so a toggle button acts as a push button that stays lit for a
        moment. */
    class ButtonLAF : public juce::Component, public juce::LookAndFeel_V4, public juce::MultiTimer, public juce::Button::Listener
    {
    public:
        enum ButtonTypes : int
        {
            none = 0,
            bypassSwitch = 2,
            phaseSwitch = 3,
            osSwitch = 4,
            sidechainSwitch = 6,
            compareSwitch = 7,
            compareCopy = 8,
            menuButton = 9,
            arrowLeft = 14,
            arrowRight = 15,
            saveSizeButton = 16,
            hissSwitch = 17,
            feelSwitch = 20,
            soulSwitch = 21,
            lookAheadSwitch = 22,
            stepSwitch = 23,
            subSwitch = 25,
            layoutSwitch = 26,
            themeSwitch = 27,
            textButton = 28
        };

        ButtonLAF (ButtonTypes type, bool flashOnRelease, bool);
        ~ButtonLAF() override;

        ButtonTypes buttonType;
        int momentaryImage = 0;
        juce::Component::SafePointer<juce::ToggleButton> attachedButton;
        bool flashOnRelease;
        int numFrames = 2;
        FilmStrip strip;
        int offFrame = -1;
        int onFrame = -1;
        juce::Rectangle<float> imageBounds;
        juce::Point<float> textAreaSize { 90.0f, 90.0f };
        juce::Point<float> imageSize;
        juce::Point<float> imageCentre;
        bool needsAttach = true;
        int theme = 1;

        /** Names the type's strip for the current theme and picks its off and on
            frames; nothing is decoded until the button is drawn. The caller repaints. */
        void setupLAF (ButtonTypes type);

        /** A/B copy button only: frames 0/1 for slot 0 (A), 2/3 for any other slot. */
        void changeImageOfLAF (ButtonTypes, int slot);

        /** Tells the look the button's new size and, optionally, the size and
            centre of its picture in the button's pixels (zero: not given, the
            picture fills the button). Re-arms the attach. */
        void setImageArea (int buttonWidth, int buttonHeight,
                           juce::Point<float> pictureSize = {},
                           juce::Point<float> pictureCentre = {});

        /** The embedded picture a type shows in a theme; 0 when it shows none. */
        static int imageNumberFor (ButtonTypes type, int theme);

        void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        void mouseUp (const juce::MouseEvent&) override;
        void timerCallback (int timerID) override;
        void buttonClicked (juce::Button*) override;

        static constexpr int flashTimer = 3;
        static constexpr int flashMilliseconds = 300;

    private:
        void attachTo (juce::ToggleButton&);
        void drawTextBox (juce::Graphics&, juce::ToggleButton&);
        bool isDown (juce::ToggleButton&) const;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonLAF)
    };
}
