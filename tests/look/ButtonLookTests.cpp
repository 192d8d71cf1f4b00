/*
 * Tests ButtonLAF, the look that picks a picture strip by button type and theme and draws a
 * button's frames. Rig stands a look and an MToggleButton up together, as an owner lays them out.
 * PictureSeam counts decodes and maps a drawn pixel's colour back to a picture number and frame.
 * With it the tests check which frame is shown for each toggle state, slot and image area, and
 * that looks are built without decoding. Further tests cover attaching the look to a button, the
 * flash timer, and how the text type is drawn.
 */
#include <gtest/gtest.h>

#include "editor/KnobRig.h"
#include "look/ButtonLAF.h"
#include "support/PictureSeam.h"
#include "look/MToggleButton.h"

using LAFs::ButtonLAF;

namespace
{
    // A button with its look, placed and laid out as an owner does.
    struct Rig
    {
        // The image area is given the button's own size, so the picture fills the button unless a
        // test says otherwise.
        explicit Rig (ButtonLAF::ButtonTypes type, bool flash = false, int width = 60, int height = 38)
            : look (type, flash, false)
        {
            button.setLookAndFeel (&look);
            button.setBounds (0, 0, width, height);
            look.setImageArea (width, height);
        }

        // Detaches the look from the button before either member is destroyed.
        ~Rig() { button.setLookAndFeel (nullptr); }

        // Each call paints the button through the look again, so state changes since the last call
        // show.
        juce::Image draw() { return button.createComponentSnapshot (button.getLocalBounds()); }

        // Which frame of which picture the button's centre shows; (-1, -1) for none.
        std::pair<int, int> shown()
        {
            const auto image = draw();
            int number = -1, frame = -1;

            // Reads the centre pixel, where every picture in these tests covers the button.
            if (! PictureSeam::identify (image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2), number, frame))
                return { -1, -1 };

            return { number, frame };
        }

        // Declared before the button so that it is constructed first and destroyed last.
        ButtonLAF look;
        MToggleButton button;
    };

    // Starts at 1, the brightest possible, and keeps the minimum. Dark text anywhere in the area
    // pulls the result near 0.
    float darkestBrightness (const juce::Image& image, juce::Rectangle<int> area)
    {
        auto darkest = 1.0f;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                darkest = juce::jmin (darkest, image.getPixelAt (x, y).getBrightness());

        return darkest;
    }
}

// A look built for any type knows its strip's number, frame count and frame size from geometry
// alone. The number follows the theme, and types with no strip, including ones outside the listed
// values, get zeros.
TEST (ButtonLook, EachTypeNamesItsStripWithoutDecodingIt)
{
    PictureSeam seam;

    const struct
    {
        ButtonLAF::ButtonTypes type;
        int bright, dark, frames, frameWidth, frameHeight;
    } cases[] = {
        { ButtonLAF::none, 0, 0, 0, 0, 0 },
        { ButtonLAF::bypassSwitch, 79, 79, 2, 60, 38 },
        { ButtonLAF::phaseSwitch, 80, 80, 2, 58, 38 },
        { ButtonLAF::osSwitch, 86, 86, 2, 60, 38 },
        { ButtonLAF::sidechainSwitch, 81, 81, 2, 58, 38 },
        { ButtonLAF::compareSwitch, 92, 92, 2, 96, 38 },
        { ButtonLAF::compareCopy, 93, 93, 4, 64, 38 },
        { ButtonLAF::menuButton, 103, 103, 2, 62, 38 },
        { ButtonLAF::arrowLeft, 1, 1, 2, 22, 38 },
        { ButtonLAF::arrowRight, 2, 2, 2, 22, 38 },
        { ButtonLAF::saveSizeButton, 129, 25, 2, 50, 24 },
        { ButtonLAF::hissSwitch, 85, 85, 2, 65, 38 },
        { ButtonLAF::feelSwitch, 73, 73, 2, 75, 44 },
        { ButtonLAF::soulSwitch, 139, 48, 2, 111, 66 },
        { ButtonLAF::lookAheadSwitch, 138, 47, 2, 111, 66 },
        { ButtonLAF::stepSwitch, 74, 74, 2, 48, 44 },
        { ButtonLAF::subSwitch, 83, 83, 2, 65, 38 },
        { ButtonLAF::layoutSwitch, 72, 18, 2, 65, 32 },
        { ButtonLAF::themeSwitch, 77, 77, 2, 50, 50 },
        { ButtonLAF::textButton, 0, 0, 0, 0, 0 },
        { (ButtonLAF::ButtonTypes) 5, 0, 0, 0, 0, 0 },
        { (ButtonLAF::ButtonTypes) 99, 0, 0, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        ButtonLAF look (c.type, false, false);
        // A new look starts in theme 1, whose numbers are the bright column.
        EXPECT_EQ (look.theme, 1);
        EXPECT_EQ (look.strip.getImageNumber(), c.bright) << c.type;
        EXPECT_EQ (look.strip.getNumFrames(), c.frames) << c.type;
        EXPECT_EQ (look.strip.getFrameBounds(), juce::Rectangle<int> (c.frameWidth, c.frameHeight)) << c.type;

        // The theme is read only when setupLAF runs again.
        look.theme = 0;
        look.setupLAF (c.type);
        EXPECT_EQ (look.strip.getImageNumber(), c.dark) << c.type;
        EXPECT_EQ (look.strip.getFrameBounds(), juce::Rectangle<int> (c.frameWidth, c.frameHeight)) << c.type;
        EXPECT_EQ (ButtonLAF::imageNumberFor (c.type, 0), c.dark);
        EXPECT_EQ (ButtonLAF::imageNumberFor (c.type, 1), c.bright);
    }

    // Building looks and switching themes read geometry only. No frame was decoded.
    EXPECT_EQ (seam.totalDecodes(), 0);
}

TEST (ButtonLook, AThemeOutsideBothLeavesAThemedStripAsItWas)
{
    PictureSeam seam;
    ButtonLAF look (ButtonLAF::soulSwitch, false, false);
    look.theme = 0;
    look.setupLAF (look.buttonType);
    // A theme that is neither 0 nor 1 keeps the strip that theme 0 chose.
    look.theme = 2;
    look.setupLAF (look.buttonType);
    EXPECT_EQ (look.strip.getImageNumber(), 48);
}

TEST (ButtonLook, DrawsTheOnFrameWhenDownAndTheOffFrameOtherwise)
{
    PictureSeam seam;
    Rig rig (ButtonLAF::bypassSwitch);
    // Building and placing the button decode nothing. Decoding waits for the first draw.
    EXPECT_EQ (seam.totalDecodes(), 0);

    EXPECT_EQ (rig.shown(), std::make_pair (79, 0));
    rig.button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (rig.shown(), std::make_pair (79, 1));

    // Momentary: only a held mouse button shows the on frame, whatever the toggle state.
    rig.look.momentaryImage = 1;
    EXPECT_EQ (rig.shown(), std::make_pair (79, 0));
    // Three draws decoded frame 0 and frame 1 once each. The third draw reused frame 0.
    EXPECT_EQ (seam.decodes (79), 2) << "each frame decoded once, when first shown";
}

TEST (ButtonLook, AttachesAtTheFirstDrawAfterConstructionOrPlacement)
{
    PictureSeam seam;
    Rig rig (ButtonLAF::arrowLeft, false, 30, 45);
    // Construction alone leaves the look waiting to attach.
    EXPECT_TRUE (rig.look.needsAttach);
    EXPECT_EQ (rig.look.attachedButton.getComponent(), nullptr);

    rig.draw();
    EXPECT_FALSE (rig.look.needsAttach);
    EXPECT_EQ (rig.look.attachedButton.getComponent(), &rig.button);

    MToggleButton other;
    other.setLookAndFeel (&rig.look);
    other.setBounds (0, 0, 30, 45);
    other.createComponentSnapshot (other.getLocalBounds());
    // The second button drew with the look, but the look still holds the first button.
    EXPECT_EQ (rig.look.attachedButton.getComponent(), &rig.button) << "a shared look keeps its first button";

    // Placing the look again re-arms attachment, so the next button to draw is the one it takes.
    rig.look.setImageArea (30, 45);
    EXPECT_TRUE (rig.look.needsAttach);
    other.createComponentSnapshot (other.getLocalBounds());
    EXPECT_EQ (rig.look.attachedButton.getComponent(), &other);
    // Detaches the look before the look and the button are destroyed.
    other.setLookAndFeel (nullptr);
}

// Zero in a given size's width means no size was given: (0, 10) falls back to the button's 31 x
// 45, while (20, 0) is kept as given. A zero coordinate in the centre falls back to half the
// button, (15.5, 22.5), and a nonzero one is kept.
TEST (ButtonLook, ImageAreaFollowsTheButtonUnlessAPictureSizeOrCentreIsGiven)
{
    const struct
    {
        juce::Point<float> size, centre;
        juce::Point<float> imageSize, imageCentre;
    } cases[] = {
        { {}, {}, { 31, 45 }, { 15.5f, 22.5f } },
        { { 20, 10 }, {}, { 20, 10 }, { 15.5f, 22.5f } },
        { { 20, 0 }, {}, { 20, 0 }, { 15.5f, 22.5f } },
        { { 0, 10 }, {}, { 31, 45 }, { 15.5f, 22.5f } },
        { {}, { 5, 0 }, { 31, 45 }, { 5, 22.5f } },
        { {}, { 0, 7 }, { 31, 45 }, { 15.5f, 7 } },
    };

    for (const auto& c : cases)
    {
        ButtonLAF look (ButtonLAF::stepSwitch, false, false);
        EXPECT_EQ (look.textAreaSize, juce::Point<float> (90, 90));
        EXPECT_EQ (look.imageSize, juce::Point<float>());
        // Cleared here so the later check proves that setImageArea sets it again.
        look.needsAttach = false;

        look.setImageArea (31, 45, c.size, c.centre);
        EXPECT_EQ (look.textAreaSize, juce::Point<float> (31, 45));
        EXPECT_EQ (look.imageSize, c.imageSize);
        EXPECT_EQ (look.imageCentre, c.imageCentre);
        EXPECT_TRUE (look.needsAttach);
    }
}

TEST (ButtonLook, DrawsNoPictureWithoutAnImageArea)
{
    PictureSeam seam;
    const struct
    {
        bool placed;
        juce::Point<float> size;
        bool drawn;
    } cases[] = {
        { false, {}, false },
        { true, {}, true },
        { true, { 48, 0 }, false },
        { true, { 24, 22 }, true },
    };

    for (const auto& c : cases)
    {
        ButtonLAF look (ButtonLAF::stepSwitch, false, false);
        MToggleButton button;
        button.setLookAndFeel (&look);
        button.setBounds (0, 0, 48, 44);

        if (c.placed)
            look.setImageArea (48, 44, c.size);

        const auto image = button.createComponentSnapshot (button.getLocalBounds());
        int number = 0, frame = 0;
        EXPECT_EQ (PictureSeam::identify (image.getPixelAt (24, 22), number, frame), c.drawn);
        button.setLookAndFeel (nullptr);
    }
}

// In these cases the frame is 2 * slot + on. Slot 1 with the button on gives frame 3. Slot 7 still
// shows frame 3, the last of the four.
TEST (ButtonLook, CompareCopyShowsTheFramePairOfTheActiveSlot)
{
    PictureSeam seam;
    Rig rig (ButtonLAF::compareCopy, true, 64, 38);

    const struct
    {
        int slot;
        bool on;
        int frame;
    } cases[] = { { 0, false, 0 }, { 0, true, 1 }, { 1, false, 2 }, { 1, true, 3 }, { 7, true, 3 }, { 0, false, 0 } };

    for (const auto& c : cases)
    {
        rig.look.changeImageOfLAF (ButtonLAF::none, c.slot);
        rig.button.setToggleState (c.on, juce::dontSendNotification);
        EXPECT_EQ (rig.shown(), std::make_pair (93, c.frame)) << c.slot << " " << c.on;
    }

    rig.look.changeImageOfLAF (ButtonLAF::none, 1);
    // setupLAF puts the slot back to 0, so an off button shows frame 0 rather than frame 2.
    rig.look.setupLAF (rig.look.buttonType);
    rig.button.setToggleState (false, juce::dontSendNotification);
    EXPECT_EQ (rig.shown(), std::make_pair (93, 0));

    Rig other (ButtonLAF::compareSwitch, false, 96, 38);
    // Naming compareCopy here leaves a compareSwitch look on its own strip at frame 0.
    other.look.changeImageOfLAF (ButtonLAF::compareCopy, 1);
    EXPECT_EQ (other.shown(), std::make_pair (92, 0));
}

// A flashing look answers a release by starting timer 3 at 300 ms. A second release restarts the
// timer, and only timer 3 turns the button off. A look that does not flash starts no timer.
TEST (ButtonLook, FlashSwitchesTheButtonOff300msAfterTheLastRelease)
{
    PictureSeam seam;
    Rig rig (ButtonLAF::saveSizeButton, true, 50, 24);
    int clicks = 0;
    rig.button.setClickingTogglesState (true);
    rig.button.onClick = [&] { ++clicks; };
    // Drawn first so the look is attached to this button before the release reaches it, as the
    // attach test shows.
    rig.draw();

    for (int release = 0; release < 2; ++release)
    {
        rig.button.setToggleState (true, juce::dontSendNotification);
        rig.look.timerCallback (1); // only timer 3 switches off
        rig.look.mouseUp (knobrig::eventOn (rig.button, {}, 1, {}));
        EXPECT_TRUE (rig.look.isTimerRunning (3));
        EXPECT_EQ (rig.look.getTimerInterval (3), 300);
        EXPECT_TRUE (rig.button.getToggleState()) << "stays lit until the timer fires";
    }

    rig.look.timerCallback (3);
    EXPECT_FALSE (rig.button.getToggleState());
    EXPECT_FALSE (rig.look.isTimerRunning (3));
    // Turning the button off this way does not run onClick.
    EXPECT_EQ (clicks, 0) << "switched off without notification";

    Rig plain (ButtonLAF::bypassSwitch);
    plain.draw();
    plain.look.mouseUp (knobrig::eventOn (plain.button, {}, 1, {}));
    EXPECT_FALSE (plain.look.isTimerRunning (3));
}

TEST (ButtonLook, TextTypeDrawsAGreyBoxWithItsTextAndAnOutline)
{
    // The parent lets the test disable the button through an ancestor, as well as directly.
    juce::Component parent;
    Rig rig (ButtonLAF::textButton, false, 120, 30);
    parent.addAndMakeVisible (rig.button);
    rig.button.setButtonText ("Save");

    const auto enabled = rig.draw();
    // The middle of the 120 x 30 button, where the text is drawn.
    const auto textArea = juce::Rectangle<int> (30, 3, 60, 24);

    EXPECT_EQ (enabled.getPixelAt (0, 0), juce::Colours::black);
    EXPECT_EQ (enabled.getPixelAt (119, 29), juce::Colours::black);
    EXPECT_EQ (enabled.getPixelAt (60, 0), juce::Colours::black);
    const auto fill = enabled.getPixelAt (4, 15);
    // The fill is light grey at alpha about 230 of 255, with equal channels.
    EXPECT_NEAR (fill.getAlpha(), 0xe6, 1);
    EXPECT_NEAR (fill.getRed(), juce::Colours::lightgrey.getRed(), 1);
    EXPECT_EQ (fill.getRed(), fill.getGreen());
    EXPECT_EQ (fill.getRed(), fill.getBlue());

    const auto enabledDarkest = darkestBrightness (enabled, textArea);
    EXPECT_LT (enabledDarkest, 0.1f);

    rig.button.setEnabled (false);
    const auto disabledDarkest = darkestBrightness (rig.draw(), textArea);
    rig.button.setEnabled (true);
    parent.setEnabled (false);
    const auto parentDisabledDarkest = darkestBrightness (rig.draw(), textArea);

    // A disabled button draws its text at least 0.3 brighter than an enabled one. Disabling the
    // parent gives exactly the same text.
    EXPECT_GT (disabledDarkest, enabledDarkest + 0.3f);
    EXPECT_FLOAT_EQ (parentDisabledDarkest, disabledDarkest);
    parent.removeChildComponent (&rig.button);
}

// Before setImageArea is called, the text area is the look's default 90 x 90. So in a
// 200-pixel-wide button, text appears left of x = 90 and none to the right.
TEST (ButtonLook, TextTypeUsesA90PixelTextAreaUntilPlaced)
{
    ButtonLAF look (ButtonLAF::textButton, false, false);
    MToggleButton button;
    button.setLookAndFeel (&look);
    button.setButtonText ("W");
    button.setBounds (0, 0, 200, 120);

    const auto image = button.createComponentSnapshot (button.getLocalBounds());
    EXPECT_LT (darkestBrightness (image, { 20, 10, 60, 70 }), 0.1f);
    EXPECT_GT (darkestBrightness (image, { 95, 5, 100, 110 }), 0.5f) << "no text beyond the 90-pixel area";
    button.setLookAndFeel (nullptr);
}
