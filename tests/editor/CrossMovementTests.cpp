/*
 * These tests drive a CrossMovement that links two sliders. A mouse-down on one slider with a
 * chosen modifier held starts its link timer. Each tick of that timer then moves the other slider
 * against the change in the pressed one, and a mouse-up stops the timer. A table of gestures
 * covers the held keys, which slider is pressed, release, clamping and decibel mode. A last test
 * destroys both sliders before the CrossMovement.
 */
#include <gtest/gtest.h>

#include "KnobRig.h"
#include "editor/CrossMovement.h"

#include <vector>

using knobrig::eventOn;
using knobrig::HeldKeys;

namespace
{
    // Plain modifier flags, so a gesture can combine them with | and be tested with &.
    constexpr int shift = juce::ModifierKeys::shiftModifier;
    constexpr int ctrlKey = juce::ModifierKeys::ctrlModifier;

    struct Step
    {
        // clang-format off
        double moveTo;      // the pressed knob's new value
        double other;       // the other knob after the next 50 ms tick
        // clang-format on
    };

    // keys are held only at the press. pressSecond presses Makeup instead of TX IN. releaseFirst
    // sends a mouse-up before any step. bothWays and dbMode go straight to the constructor. first
    // and second are the starting values.
    struct Gesture
    {
        const char* what;
        int keys;
        bool pressSecond, releaseFirst, bothWays, dbMode;
        double first, second;
        std::vector<Step> steps;
    };
}

TEST (CrossMovement, ModifierDragOfTheFirstKnobMovesTheSecondTheOtherWay)
{
    // Clamped case traced: Makeup starts at -10 and TX IN moves 0→5, so Makeup would reach -15 but
    // stops at the range end -12. TX IN then moves back 2, to 3, and Makeup rises to -10, not -13
    // clamped. Decibel case: TX IN doubles from 1 to 2, so Makeup halves from 1 to 0.5.
    const Gesture scenarios[] = {
        { "Shift-drag TX IN up 3 turns Makeup down 3", shift, false, false, false, false, 0, 0, { { 3, -3 }, { 4.5, -4.5 } } },
        { "nothing after the release", shift, false, true, false, false, 0, 0, { { 3, 0 } } },
        { "Shift with Ctrl does not link", shift | ctrlKey, false, false, false, false, 0, 0, { { 3, 0 } } },
        { "Ctrl alone does not link", ctrlKey, false, false, false, false, 0, 0, { { 3, 0 } } },
        { "Makeup dragged alone moves only Makeup", shift, true, false, false, false, 0, 0, { { 5, 0 } } },
        { "a clamped end is not stored up", shift, false, false, false, false, 0, -10, { { 5, -12 }, { 3, -10 } } },
        { "a press without movement changes nothing", shift, false, false, false, false, 2, 1, { { 2, 1 } } },
        { "both ways: Makeup drives TX IN", shift, true, false, true, false, 0, 0, { { 2, -2 } } },
        { "decibel mode compares gains in dB", shift, false, false, false, true, 1, 1, { { 2, 0.5 } } },
    };

    for (auto& s : scenarios)
    {
        juce::Slider txIn, makeup;
        txIn.setName ("tq_r46_txin_sldr");
        makeup.setName ("tq_r46_makeup_sldr");

        // Both sliders get the range -12 to 12, which is what produces the clamp in the clamped
        // case.
        for (auto* knob : { &txIn, &makeup })
            knob->setRange (-12.0, 12.0);

        txIn.setValue (s.first);
        makeup.setValue (s.second);

        // Shift is the linking modifier for every gesture. The gesture's own keys decide whether
        // that modifier is actually held.
        CrossMovement cross (txIn, makeup, juce::ModifierKeys::shiftModifier, s.bothWays, s.dbMode);
        auto& pressed = s.pressSecond ? makeup : txIn;
        auto& other = s.pressSecond ? txIn : makeup;

        {
            // HeldKeys only lasts for this block, so the keys count as held for the mouse-down
            // alone. The left button is added so the event reads as a drag press.
            HeldKeys keys (s.keys | juce::ModifierKeys::leftButtonModifier);
            cross.mouseDown (eventOn (pressed));
        }

        // The timer runs exactly when Ctrl is not held. A Ctrl-held gesture never starts it,
        // whatever else is held.
        EXPECT_EQ (cross.isTimerRunning (CrossMovement::linkTimer), (s.keys & ctrlKey) == 0) << s.what;

        if (s.releaseFirst)
        {
            cross.mouseUp (eventOn (pressed));
            EXPECT_FALSE (cross.isTimerRunning (CrossMovement::linkTimer)) << s.what;
        }

        // Each step sets the pressed slider and then fires one tick by hand, in place of the 50 ms
        // timer.
        for (auto& step : s.steps)
        {
            pressed.setValue (step.moveTo);
            cross.timerCallback (CrossMovement::linkTimer);
            EXPECT_NEAR (other.getValue(), step.other, 1.0e-9) << s.what << " after moving to " << step.moveTo;
        }
    }
}

// There are no assertions here. The test passes when tearing down the CrossMovement after its
// sliders are deleted does not fault.
TEST (CrossMovement, SlidersDestroyedFirstAreNotTouched)
{
    auto txIn = std::make_unique<juce::Slider> ("a");
    auto makeup = std::make_unique<juce::Slider> ("b");
    CrossMovement cross (*txIn, *makeup, juce::ModifierKeys::shiftModifier, false, false);
    txIn.reset();
    makeup.reset();
}
