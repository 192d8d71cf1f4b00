/*
 * Drives SliderLAF through a knob rig the way the framework would, handing each mouse event to the
 * slider and then to its look, and firing the look's timers by hand one tick at a time instead of
 * waiting on them. Most tests build a Knob with a PictureSeam alive, draw it once, act on it, then
 * check the slider's value or enabled state, the value box's alpha and editability, or the strip
 * number the look picks. The SliderLAF timer ids let each fade, the hide delay and the lit-strip
 * flash be stepped and checked separately.
 */
#include <gtest/gtest.h>

#include "KnobRig.h"
#include "support/MessagePump.h"

using knobrig::eventOn;
using knobrig::HeldKeys;
using knobrig::Knob;
using LAFs::SliderLAF;

namespace
{
    // Button and modifier flags are kept as plain ints so rows and helpers can combine them with |
    // and turn the same value into both HeldKeys and juce::ModifierKeys.
    constexpr int left = juce::ModifierKeys::leftButtonModifier;
    constexpr int right = juce::ModifierKeys::rightButtonModifier;
    constexpr int ctrl = juce::ModifierKeys::ctrlModifier;

    // A press as the framework delivers it: the slider first, then its look.
    void press (Knob& knob, int flags)
    {
        // Held for the whole press and ended at scope exit, so the flags are in force while every
        // event below is delivered.
        HeldKeys keys (flags);
        // One event at (35, 45) with click count 1 serves as both the down and the up, so the
        // press never moves between them.
        const auto e = eventOn (knob.slider, { 35.0f, 45.0f }, 1, juce::ModifierKeys (flags));
        knob.slider.mouseDown (e);
        knob.look.mouseDown (e);
        knob.slider.mouseUp (e);
        knob.look.mouseUp (e);
    }

    // Returns how far the value moved from 50 after the pointer is pulled pixelsUp upward in five
    // equal steps; with 60 the drags go to y 33, 21, 9, -3 and -15.
    double dragBy (Knob& knob, int flags, float pixelsUp)
    {
        HeldKeys keys (flags);
        // Every call starts from 50, so the three drags in the velocity test are measured from the
        // same point on a 0 to 100 range.
        knob.slider.setValue (50.0);
        const auto mods = juce::ModifierKeys (flags);
        const auto down = eventOn (knob.slider, { 35.0f, 45.0f }, 1, mods);
        knob.slider.mouseDown (down);
        knob.look.mouseDown (down);

        // Only the slider receives the drags; the look sees the press alone.
        for (int step = 1; step <= 5; ++step)
            knob.slider.mouseDrag (eventOn (knob.slider, { 35.0f, 45.0f - pixelsUp * (float) step / 5.0f }, 1, mods));

        // The release reuses the press event at the starting point, so it adds no movement of its
        // own.
        knob.slider.mouseUp (down);
        return knob.slider.getValue() - 50.0;
    }
}

TEST (SliderLAFInteraction, ClicksStepSwitchesAndWrapAtBothEnds)
{
    // One case: the look type, the starting value, the buttons held, and the value expected after
    // a single press.
    struct Row
    {
        SliderLAF::SliderTypes type;
        double start;
        int buttons;
        double expected;
    };

    // The rows expect limiterMode to go up on left and down on right within 0 to 2, wrapping at
    // both ends, so 2 left gives 0 and 0 right gives 2. Both buttons together step up like left,
    // and no button leaves the value alone. osType only moves between 0 and 1, even from a start
    // of 2 or 3.
    const Row rows[] = {
        { SliderLAF::limiterMode, 2, left, 0 },
        { SliderLAF::limiterMode, 0, right, 2 },
        { SliderLAF::limiterMode, 1, right, 0 },
        { SliderLAF::limiterMode, 0, left, 1 },
        { SliderLAF::limiterMode, 1, left | right, 2 },
        { SliderLAF::limiterMode, 1, 0, 1 },
        // clang-format off
        { SliderLAF::osType, 0, left, 1 },       { SliderLAF::osType, 1, left, 0 },
        { SliderLAF::osType, 2, left, 0 },       { SliderLAF::osType, 2, right, 1 },
        { SliderLAF::osType, 3, right, 0 },      { SliderLAF::osType, 0, right, 1 },
        // clang-format on
        { SliderLAF::meterMode, 1, left, 0 },
    };

    PictureSeam seam;

    for (auto& row : rows)
    {
        Knob knob (row.type, true);
        // Every row shares the range 0 to 3 in whole steps, so any narrower wrap, like osType's,
        // comes from the look rather than from the range.
        knob.slider.setRange (0.0, 3.0, 1.0);
        knob.slider.setValue (row.start);
        knob.draw();
        press (knob, row.buttons);
        // The row's type, start and buttons are streamed so a failure names its case.
        EXPECT_EQ (knob.slider.getValue(), row.expected) << row.type << " from " << row.start << " buttons " << row.buttons;
    }
}

TEST (SliderLAFInteraction, SteppedSwitchIsDisabledByItsFirstDragAndStillStepsByClicks)
{
    PictureSeam seam;
    Knob knob (SliderLAF::hammer, true);
    knob.slider.setRange (0.0, 2.0, 1.0);

    // The first press on a hammer knob both steps 0 to 1 and disables the slider.
    press (knob, left);
    EXPECT_FALSE (knob.slider.isEnabled());
    EXPECT_EQ (knob.slider.getValue(), 1.0);

    // Disabled, it still steps. Left goes from 1 to the top value 2, then two rights bring it back
    // to 0.
    press (knob, left);
    press (knob, right);
    press (knob, right);
    EXPECT_EQ (knob.slider.getValue(), 0.0);

    // A twin (type 0) is never stepped nor disabled by its look.
    Knob twin (SliderLAF::stepTwin, true);
    twin.draw();
    // A left press leaves the twin at its starting 0.
    press (twin, left);
    EXPECT_TRUE (twin.slider.isEnabled());
    EXPECT_EQ (twin.slider.getValue(), 0.0);
}

TEST (SliderLAFInteraction, CtrlOrRightButtonDragsFinelyInVelocityMode)
{
    PictureSeam seam;
    Knob knob (SliderLAF::txIn);
    knob.slider.setRange (0.0, 100.0);
    knob.draw();

    // The velocity settings read back below are in place by the end of this plain drag.
    const auto plain = dragBy (knob, left, 60.0f);
    EXPECT_DOUBLE_EQ (knob.slider.getVelocitySensitivity(), 0.01);
    EXPECT_EQ (knob.slider.getVelocityThreshold(), 0);
    EXPECT_DOUBLE_EQ (knob.slider.getVelocityOffset(), 0.1);
    EXPECT_TRUE (knob.slider.getVelocityModeIsSwappable());

    // Ctrl with left, or the right button alone, each count as a fine drag, and both start from 50
    // again.
    const auto fineCtrl = dragBy (knob, left | ctrl, 60.0f);
    const auto fineRight = dragBy (knob, right, 60.0f);

    // The plain drag must move more than 10 units, and each fine drag must move less than a tenth
    // of whatever the plain one did, but still more than zero.
    EXPECT_GT (plain, 10.0);
    EXPECT_GT (fineCtrl, 0.0);
    EXPECT_LT (fineCtrl, plain / 10.0);
    EXPECT_GT (fineRight, 0.0);
    EXPECT_LT (fineRight, plain / 10.0);
}

TEST (SliderLAFInteraction, ValueBoxFadesInOverTheKnobAndOutASecondAfterLeaving)
{
    PictureSeam seam;
    Knob knob (SliderLAF::txIn);
    knob.draw();
    auto& box = *knob.valueBox();
    auto& look = knob.look;

    // Entering the knob starts the fade-in timer; ticks are then fired by hand.
    look.mouseEnter (eventOn (knob.slider));
    EXPECT_TRUE (look.isTimerRunning (SliderLAF::fadeInTimer));

    // Editable by a click exactly when the box could be seen before the tick.
    const bool editableIn[] = { false, true, true, true, true };

    for (int tick = 0; tick < 5; ++tick)
    {
        // The first tick finds the box unseen and leaves it not editable by a click. From the
        // second tick on it was visible before the tick, so it becomes editable. After five ticks
        // alpha reaches 1 and the timer stops.
        look.timerCallback (SliderLAF::fadeInTimer);
        EXPECT_EQ (box.isEditableOnSingleClick(), editableIn[tick]) << "fade-in tick " << tick;
    }

    EXPECT_EQ (box.getAlpha(), 1.0f);
    EXPECT_FALSE (look.isTimerRunning (SliderLAF::fadeInTimer));

    // Leaving starts only the hide delay; the fade-out begins when that delay fires.
    look.mouseExit (eventOn (knob.slider));
    EXPECT_TRUE (look.isTimerRunning (SliderLAF::hideTimer));
    look.timerCallback (SliderLAF::hideTimer);
    EXPECT_FALSE (look.isTimerRunning (SliderLAF::hideTimer));
    EXPECT_TRUE (look.isTimerRunning (SliderLAF::fadeOutTimer));

    // Ten fade-out ticks take alpha from 1 to 0. The box stays visible before each tick and stays
    // editable all through the fade.
    for (int tick = 1; tick <= 10; ++tick)
    {
        EXPECT_GT (box.getAlpha(), 0.0f) << "still visible before fade-out tick " << tick;
        look.timerCallback (SliderLAF::fadeOutTimer);
        EXPECT_TRUE (box.isEditableOnSingleClick()) << "fade-out tick " << tick;
    }

    EXPECT_EQ (box.getAlpha(), 0.0f);
    EXPECT_FALSE (look.isTimerRunning (SliderLAF::fadeOutTimer));

    // Back over the knob: the first tick makes it non-editable, the second editable again.
    look.mouseMove (eventOn (knob.slider));
    // A move over the faded knob restarts the fade-in from zero alpha. So the first tick again
    // finds the box unseen, and the second finds it seen.
    look.timerCallback (SliderLAF::fadeInTimer);
    EXPECT_FALSE (box.isEditableOnSingleClick());
    look.timerCallback (SliderLAF::fadeInTimer);
    EXPECT_TRUE (box.isEditableOnSingleClick());

    // Re-entering during a fade-out fades back in.
    look.mouseExit (eventOn (knob.slider));
    // After the hide delay fires, the fade-out is under way, and entering now must stop it and
    // start the fade-in.
    look.timerCallback (SliderLAF::hideTimer);
    look.mouseEnter (eventOn (knob.slider));
    EXPECT_FALSE (look.isTimerRunning (SliderLAF::fadeOutTimer));
    EXPECT_TRUE (look.isTimerRunning (SliderLAF::fadeInTimer));
}

TEST (SliderLAFInteraction, TypingIntoTheValueBoxSetsTheKnobAndHoldsTheFade)
{
    PictureSeam seam;
    Knob knob (SliderLAF::txIn);
    knob.draw();
    auto& box = *knob.valueBox();

    // Five fade-in ticks bring the box fully in, which lets showEditor open an editor.
    for (int tick = 0; tick < 5; ++tick)
        knob.look.timerCallback (SliderLAF::fadeInTimer);

    box.showEditor();
    auto* editor = box.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);

    knob.look.mouseExit (eventOn (knob.slider));
    // With the editor open, firing the hide delay leaves that timer running instead of starting
    // the fade-out.
    knob.look.timerCallback (SliderLAF::hideTimer);
    EXPECT_TRUE (knob.look.isTimerRunning (SliderLAF::hideTimer)) << "an open editor keeps the box";
    EXPECT_FALSE (knob.look.isTimerRunning (SliderLAF::fadeOutTimer));

    editor->setText ("7.5");
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The pump runs until the box has left editing, and only then is the committed value read.
    EXPECT_TRUE (testpump::until ([&] { return ! box.isBeingEdited(); }));
    EXPECT_DOUBLE_EQ (knob.slider.getValue(), 7.5);

    // A box that fades out completely closes its editor and drops the typing.
    box.showEditor();
    box.getCurrentTextEditor()->setText ("2");
    // The fade-out timer is started directly, and its ten ticks are fired by hand to take alpha
    // down to 0.
    knob.look.startTimer (SliderLAF::fadeOutTimer, 50);

    for (int tick = 0; tick < 10; ++tick)
        knob.look.timerCallback (SliderLAF::fadeOutTimer);

    EXPECT_FALSE (box.isBeingEdited());
    EXPECT_DOUBLE_EQ (knob.slider.getValue(), 7.5);
}

TEST (SliderLAFInteraction, DoubleClickEditsAnInlineValueAndReturnOrEscapeHidesTheBox)
{
    PictureSeam seam;
    Knob knob (SliderLAF::limiterThreshold, false, true, 120, 34);
    knob.slider.setRange (-12.0, 0.0);
    knob.draw();
    auto& box = *knob.valueBox();

    // The inline knob never fades its box.
    knob.look.mouseEnter (eventOn (knob.slider));
    EXPECT_FALSE (knob.look.isTimerRunning (SliderLAF::fadeInTimer));

    // Each pass opens the editor by a double click with click count 2 and types -3. Both Return
    // and Escape end the edit and hide the box, but only Return's text reaches the slider.
    for (auto key : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey })
    {
        knob.look.mouseDoubleClick (eventOn (knob.slider, {}, 2));
        EXPECT_TRUE (box.isVisible());
        auto* editor = box.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);

        editor->setText ("-3");
        editor->keyPressed (juce::KeyPress (key));
        EXPECT_TRUE (testpump::until ([&] { return ! box.isBeingEdited(); }));
        EXPECT_FALSE (box.isVisible());
    }

    EXPECT_DOUBLE_EQ (knob.slider.getValue(), -3.0) << "Return took the value, Escape dropped the same text";
}

TEST (SliderLAFInteraction, KeysGoOnToTheSlider)
{
    SliderLAF look (SliderLAF::txIn, false, false);
    juce::Slider slider;
    // Returning false leaves the key to the slider's own handling; a bare look and an unattached
    // slider are enough to check this.
    EXPECT_FALSE (look.keyPressed (juce::KeyPress (juce::KeyPress::upKey), &slider));
}

TEST (SliderLAFInteraction, StepModeChangeShowsTheLitStripFor150Milliseconds)
{
    PictureSeam seam;
    Knob knob (SliderLAF::attack);
    // The theme is set before setupLAF runs again, so the strip numbers below are read under theme
    // 0.
    knob.look.theme = 0;
    knob.look.setupLAF (knob.look.sliderType);
    knob.slider.setValue (2.0, juce::sendNotificationSync);
    EXPECT_EQ (knob.look.getStripNumber(), 28) << "no flash outside step mode";

    // In step mode a value change switches to strip 27, the lit one, until the flash ends.
    knob.look.stepModeFlag = 1;
    knob.draw();
    knob.slider.setValue (3.0, juce::sendNotificationSync);
    EXPECT_EQ (knob.look.getStripNumber(), 27);

    // The lit strip is made off the paint, the plain one standing in meanwhile
    // (the paint of a flash's lit frames is SliderLAFDrawing's).
    int number = 0, frame = 0;
    // The paint still reports strip 28, and exactly one decode has run on the message thread.
    ASSERT_TRUE (knob.drawnAt ({ 35, 35 }, number, frame));
    EXPECT_EQ (number, 28);
    EXPECT_EQ (PictureSeam::decodesOnMessageThread(), 1);

    // Each change restarts the flash's one-shot; when it runs, the plain strip is back.
    ASSERT_TRUE (knob.look.isTimerRunning (SliderLAF::litStripTimer));
    EXPECT_EQ (knob.look.getTimerInterval (SliderLAF::litStripTimer), 150);
    // Firing the one-shot by hand stops it, clears litStrip and restores strip 28.
    knob.look.timerCallback (SliderLAF::litStripTimer);
    EXPECT_FALSE (knob.look.isTimerRunning (SliderLAF::litStripTimer));
    EXPECT_EQ (knob.look.getStripNumber(), 28);
    EXPECT_EQ (knob.look.litStrip, 0);
    knob.draw();
    // The test waits for the prepared picture before it checks the next paint.
    ASSERT_TRUE (PictureSeam::waitForPrepared());
    ASSERT_TRUE (knob.drawnAt ({ 35, 35 }, number, frame));
    EXPECT_EQ (number, 28);

    // The release and link knobs flash too; other knobs do not.
    for (auto [type, shown] : { std::pair { SliderLAF::release, 134 }, { SliderLAF::link, 75 }, { SliderLAF::psi, 133 } })
    {
        // Each knob gets one change in step mode. Release and link set litStrip to 1 and psi
        // leaves it at 0, and shown is the strip each then reports.
        Knob other (type);
        other.look.stepModeFlag = 1;
        other.draw();
        other.slider.setValue (4.0, juce::sendNotificationSync);
        EXPECT_EQ (other.look.litStrip, type != SliderLAF::psi ? 1 : 0) << type;
        EXPECT_EQ (other.look.getStripNumber(), shown) << type;
    }
}

TEST (SliderLAFInteraction, LookDestroyedWithTheLitStripResetPendingIsLeftAlone)
{
    PictureSeam seam;
    bool reached = false;

    {
        // The knob and its look are destroyed at the end of this block, while the 150 ms reset is
        // still pending.
        Knob knob (SliderLAF::link);
        knob.look.stepModeFlag = 1;
        knob.draw();
        knob.slider.setValue (3.0, juce::sendNotificationSync);
        EXPECT_EQ (knob.look.litStrip, 1);
    }

    // The reset fires after the look is gone; only a checker runs at the same delay.
    juce::Timer::callAfterDelay (SliderLAF::litStripMilliseconds + 20, [&reached] { reached = true; });
    // The checker is due 20 ms after the flash's delay, so a reset left by the destroyed look
    // would come due first; the test passes once the pump reaches the checker.
    EXPECT_TRUE (testpump::until ([&] { return reached; }));
}
