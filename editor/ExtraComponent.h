#pragma once

#include "look/FilmStrip.h"
#include "editor/FrameChanges.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A looping film-strip animation (a field of twinkling stars) over the upper
    part of the main panel. It only paints: clicks reach the controls beneath.
    Outside the looping mode it shows the progress a value source gives.

    The strip is the heaviest picture of the product, so it is fetched only when
    the animation is first drawn and let go whenever the animation is hidden.

    A new frame differs from the one shown in a few small spots: only those are
    repainted, and a tick that keeps the frame repaints nothing.
*/
class ExtraComponent : public juce::Component, public juce::MultiTimer
{
public:
    explicit ExtraComponent (std::function<float()> source);
    ~ExtraComponent() override;

    void paint (juce::Graphics&) override;
    void timerCallback (int timerID) override;
    void visibilityChanged() override;

    /** The frame drawn for the current progress; -1 when the strip has no frames. */
    int currentFrame() const;

    std::function<float()> source;
    float frameCount = 60.0f;
    FilmStrip frames;
    float progress = 0.0f;
    int mode = 3;
    FrameChanges changes;
    // The pixel size the known changes were worked out at.
    juce::Rectangle<int> changesPixelSize;

    static constexpr int loopingMode = 3;
    static constexpr int tickMilliseconds = 60;

private:
    void showFrame (int frame);

    // The frame last asked to be painted; -1 before any.
    int requestedFrame = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExtraComponent)
};
