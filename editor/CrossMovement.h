#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Couples two knobs: while the first is dragged with the modifier held, every
    50 ms its change since the last look is applied the other way to the second
    (turning an input up turns a make-up gain down and keeps the level). With
    `bothWays` the second drives the first too; with `dbMode` the values are
    gains and the change is measured in decibels. Knobs are told apart by their
    component names, so both must be named.
*/
class CrossMovement : public juce::Component, public juce::MultiTimer, public juce::Slider::Listener
{
public:
    CrossMovement (juce::Slider& first, juce::Slider& second, juce::ModifierKeys::Flags modifier, bool bothWays,
                   bool dbMode);
    ~CrossMovement() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void sliderValueChanged (juce::Slider*) override {}
    void timerCallback (int timerID) override;

    /** Moves the follower against the driver's change; false when nothing moved. */
    bool checkCrossMovement (juce::Slider& driver, juce::Slider& follower);

    static constexpr int linkTimer = 3;

    bool active = false;
    double lastFirst = 0.0;
    double lastSecond = 0.0;
    juce::String draggedName { "empty" };

private:
    double toCompared (double value) const;
    double fromCompared (double value) const;

    juce::Slider& firstSlider;
    juce::Slider& secondSlider;
    const bool bothWays;
    const bool dbMode;
    const juce::ModifierKeys::Flags modifier;

    juce::Component::SafePointer<juce::Slider> watchedFirst, watchedSecond;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrossMovement)
};
