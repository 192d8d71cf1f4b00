#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A see-through overlay that fades what it covers to black, holds black while
    its owner rebuilds what lies beneath, and fades back. At black it is opaque:
    what it covers is not painted.

    The owner sets the callbacks and the bounds, adds the overlay to the component
    to be covered and starts timer 0 (5 ms). Mouse clicks pass through it.
*/
class TransitionComponent : public juce::Component, public juce::MultiTimer
{
public:
    TransitionComponent();
    ~TransitionComponent() override;

    void paintOverChildren (juce::Graphics&) override;
    void timerCallback (int timerID) override;

    /** Called once the overlay is fully black. */
    std::function<void()> onFadedIn;

    /** Called once the overlay is fully transparent again. */
    std::function<void()> onFadedOut;

    /** Black is held while this says so (asked at each step after onFadedIn),
        for at most longestHoldMilliseconds. */
    std::function<bool()> holdBlackWhile;
    static constexpr double longestHoldMilliseconds = 1000.0;

    float alpha = 0.0f;

    enum TimerIds
    {
        fadeInTimer = 0,
        holdTimer = 1,
        fadeOutTimer = 2
    };

    static constexpr int stepMilliseconds = 5;

private:
    void notify (std::function<void()> callback);
    bool stillHolding() const;

    bool fadedIn = false;
    double blackSinceMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransitionComponent)
};
