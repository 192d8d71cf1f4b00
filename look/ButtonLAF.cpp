/*
 * Gives each picture button its look by looking its type up in a table of picture numbers and
 * frame counts, and setting a FilmStrip to that picture with an off and an on frame. The look
 * attaches to its toggle button on the first draw after construction or setImageArea, listening to
 * its mouse and clicks. It then draws the on frame while the button is on, or while the mouse is
 * held if momentaryImage is set. The text type draws a grey box with the button's text instead. In
 * flash mode, each mouse release starts a timer that switches the button back off.
 */
#include "look/ButtonLAF.h"

#include "look/FallbackTypeface.h"

namespace LAFs
{
    namespace
    {
        // One table row: the picture numbers for the dark and bright themes, and how many frames
        // the strip holds.
        struct StripOfType
        {
            int type;
            int darkImage;
            int brightImage;
            int frames;
        };

        // Types whose dark and bright numbers differ follow the theme; the
        // others show the same picture in both.
        constexpr StripOfType stripTable[] = {
            { ButtonLAF::bypassSwitch, 79, 79, 2 },
            { ButtonLAF::phaseSwitch, 80, 80, 2 },
            { ButtonLAF::osSwitch, 86, 86, 2 },
            { ButtonLAF::sidechainSwitch, 81, 81, 2 },
            { ButtonLAF::compareSwitch, 92, 92, 2 },
            { ButtonLAF::compareCopy, 93, 93, 4 },
            { ButtonLAF::menuButton, 103, 103, 2 },
            { ButtonLAF::arrowLeft, 1, 1, 2 },
            { ButtonLAF::arrowRight, 2, 2, 2 },
            { ButtonLAF::saveSizeButton, 25, 129, 2 },
            { ButtonLAF::hissSwitch, 85, 85, 2 },
            { ButtonLAF::feelSwitch, 73, 73, 2 },
            { ButtonLAF::soulSwitch, 48, 139, 2 },
            { ButtonLAF::lookAheadSwitch, 47, 138, 2 },
            { ButtonLAF::stepSwitch, 74, 74, 2 },
            { ButtonLAF::subSwitch, 83, 83, 2 },
            { ButtonLAF::layoutSwitch, 18, 72, 2 },
            { ButtonLAF::themeSwitch, 77, 77, 2 },
        };

        // Linear scan; types without a row, such as none or textButton, get nullptr.
        const StripOfType* findStrip (int type)
        {
            for (const auto& entry : stripTable)
                if (entry.type == type)
                    return &entry;

            return nullptr;
        }

        // These types are set up only in themes 0 and 1; in any other theme setupLAF leaves their
        // previous strip in place.
        bool isThemed (int type)
        {
            return type == ButtonLAF::saveSizeButton || type == ButtonLAF::soulSwitch
                   || type == ButtonLAF::lookAheadSwitch || type == ButtonLAF::subSwitch
                   || type == ButtonLAF::layoutSwitch;
        }
    }

    // Sets up the strip at once, with the default theme 1.
    ButtonLAF::ButtonLAF (ButtonTypes type, bool flash, bool)
        : buttonType (type),
          flashOnRelease (flash)
    {
        setupLAF (type);
    }

    // The timer is stopped first so no callback runs on a destroyed look; listeners are removed
    // only if the button still exists, since the SafePointer is null once it is deleted.
    ButtonLAF::~ButtonLAF()
    {
        stopTimer (flashTimer);

        if (auto* button = attachedButton.getComponent())
        {
            button->removeMouseListener (this);
            button->removeListener (this);
        }
    }

    // Theme 0 picks the dark number and any other theme the bright one; for example, soulSwitch
    // gives 48 in theme 0 and 139 in theme 1.
    int ButtonLAF::imageNumberFor (ButtonTypes type, int themeNumber)
    {
        if (auto* entry = findStrip (type))
            return themeNumber == 0 ? entry->darkImage : entry->brightImage;

        return 0;
    }

    void ButtonLAF::setupLAF (ButtonTypes type)
    {
        const auto* entry = findStrip (type);

        if (entry != nullptr && (! isThemed (type) || theme == 0 || theme == 1))
        {
            numFrames = entry->frames;
            strip.setImage (imageNumberFor (type, theme), numFrames);
        }

        // A strip with no frames leaves both frames at -1, so nothing is drawn; with one frame,
        // only the off state draws.
        offFrame = strip.getNumFrames() > 0 ? 0 : -1;
        onFrame = strip.getNumFrames() > 1 ? 1 : -1;
    }

    void ButtonLAF::changeImageOfLAF (ButtonTypes, int slot)
    {
        if (buttonType != compareCopy)
            return;

        // For example, slot 1 gives off frame 2 and on frame 3.
        numFrames = 4;
        strip.setImage (imageNumberFor (compareCopy, theme), numFrames);
        offFrame = slot == 0 ? 0 : 2;
        onFrame = slot == 0 ? 1 : 3;
    }

    void ButtonLAF::setImageArea (int buttonWidth, int buttonHeight,
                                  juce::Point<float> pictureSize, juce::Point<float> pictureCentre)
    {
        const auto w = (float) buttonWidth;
        const auto h = (float) buttonHeight;

        textAreaSize = { w, h };
        // For example, a 40x20 button with no picture arguments gets a 40x20 picture centred at
        // (20, 10); the size counts as given only when its x is positive.
        imageSize = pictureSize.x > 0.0f ? pictureSize : juce::Point<float> (w, h);
        imageCentre = { pictureCentre.x > 0.0f ? pictureCentre.x : w / 2.0f,
                        pictureCentre.y > 0.0f ? pictureCentre.y : h / 2.0f };
        needsAttach = true;
    }

    void ButtonLAF::attachTo (juce::ToggleButton& button)
    {
        attachedButton = &button;
        button.addMouseListener (this, true);
        button.addListener (this);
        strip.setOwner (&button);
        needsAttach = false;
    }

    bool ButtonLAF::isDown (juce::ToggleButton& button) const
    {
        // With momentaryImage set, the on frame shows only while the mouse is held, whatever the
        // toggle state.
        return momentaryImage != 0 ? button.isMouseButtonDown() : button.getToggleState();
    }

    void ButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
    {
        if (needsAttach)
            attachTo (button);

        // Recomputed at each draw; for example, centre (20, 10) and size 30x10 give (5, 5, 30,
        // 10).
        imageBounds = { imageCentre.x - imageSize.x / 2.0f, imageCentre.y - imageSize.y / 2.0f,
                        imageSize.x, imageSize.y };

        // The box is drawn first, so any picture lands over it.
        if (buttonType == textButton)
            drawTextBox (g, button);

        const auto frame = isDown (button) ? onFrame : offFrame;

        if (frame >= 0 && ! imageBounds.isEmpty())
            strip.drawFrame (g, frame, imageBounds);
    }

    void ButtonLAF::drawTextBox (juce::Graphics& g, juce::ToggleButton& button)
    {
        // The text is 80% of the text area's height, so a 20-pixel area gives 16. Its characters
        // may come from fallback fonts.
        g.setFont (FallbackTypeface::apply (juce::Font (0.8f * textAreaSize.y, juce::Font::plain)));
        g.fillAll (juce::Colours::lightgrey.withAlpha ((juce::uint8) 0xe6));
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) (button.isEnabled() ? 0xff : 0x66)));
        g.drawFittedText (FallbackTypeface::visualOrder (button.getButtonText()),
                          juce::Rectangle<int> (0, 0, (int) textAreaSize.x, (int) textAreaSize.y),
                          juce::Justification::centred, 1);
        g.setColour (juce::Colours::black);
        g.drawRect (button.getLocalBounds(), 1);
    }

    void ButtonLAF::mouseUp (const juce::MouseEvent&)
    {
        // Each release restarts the timer, so the switch-off comes 300 ms after the last release.
        if (flashOnRelease)
            startTimer (flashTimer, flashMilliseconds);
    }

    void ButtonLAF::timerCallback (int timerID)
    {
        if (timerID != flashTimer)
            return;

        // Reset without notification, so the button's listeners hear nothing of it.
        if (auto* button = attachedButton.getComponent())
            button->setToggleState (false, juce::dontSendNotification);

        stopTimer (flashTimer);
    }

    // An empty override, needed because juce::Button::Listener declares buttonClicked pure
    // virtual.
    void ButtonLAF::buttonClicked (juce::Button*)
    {
    }
}
