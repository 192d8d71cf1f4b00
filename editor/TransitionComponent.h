#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A see-through overlay that fades what it covers to black, holds black while
    its owner rebuilds what lies beneath, and fades back. At black it is opaque:
    what it covers is not painted.

    The owner sets the callbacks and the bounds, adds the overlay to the component
    to be covered and starts timer 0 (5 ms). Mouse clicks pass through it.

    Given the component it covers (pictured), it fades over a picture of it
    instead: taken a band per step before it darkens, and again, of what was
    rebuilt, before it lightens. The overlay is opaque all the while, so
    nothing beneath is painted during the fade: a whole paint of a large
    window in one step stalls the message thread, a band does not. It is then
    added hidden, shows itself once the first picture is whole and hides
    once it has faded out.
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

    /** What the overlay covers, pictured for the fade; none: it fades over
        what is painted beneath it. */
    juce::Component* pictured = nullptr;

    /** Makes the pixels of the pictures now, their pages given memory on a
        worker while the first steps come: with room for what is pictured at
        its size and at half as tall again (the other layout), so that
        neither picture's bands meet fresh pages. Called as the fade starts. */
    void makeRoomAhead();

    /** The picture faded over now; invalid while none is. */
    const juce::Image& getPicture() const noexcept { return picture; }

    /** The most pixels painted into the picture in one step. */
    static constexpr int pixelsPerBand = 256 * 1024;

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

    // Paints the next band of the pictured component into the picture;
    // true once the picture is whole.
    bool pictureNextBand();
    juce::Rectangle<int> pictureSize();
    void makeRoomFor (juce::Rectangle<int> size);
    void letPictureGo (bool withPixels);

    bool fadedIn = false;
    double blackSinceMs = 0.0;

    juce::Image picture, pixels; // the picture, and its pixels kept through one fade with room for another size
    float pictureScale = 1.0f;
    int picturedRows = -1; // of the picture's pixels painted so far; -1: none begun

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransitionComponent)
};
