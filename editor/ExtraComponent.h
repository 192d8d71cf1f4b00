#pragma once

#include "look/AnimationFrames.h"
#include "look/FilmStrip.h"
#include "look/LookChange.h"
#include "look/SizeSettle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** A looping film-strip animation (a field of twinkling stars) over the upper
    part of the main panel. It only paints: clicks reach the controls beneath.
    Outside the looping mode it shows the progress a value source gives.

    The strip is the heaviest picture of the product: its frames are made off
    the message thread, at the pixel size the component is painted at, as
    changes from one frame to the next, from when the animation is first shown
    until it is hidden. Playing copies the changed tiles into a canvas of the
    component's own and repaints only them; a tick that keeps the frame
    repaints nothing.

    A paint never waits for the worker. Until the frames at a new size are
    made the frame shown before is drawn scaled, and replaced on the first
    tick that finds the new one made; while the window is dragged to new
    sizes nothing is made until the size holds still. A first paint with
    nothing shown before makes its frame itself.
*/
class ExtraComponent : public juce::Component, public juce::MultiTimer, private LookChange::Member, private SizeSettle::Member
{
public:
    explicit ExtraComponent (std::function<float()> source);
    ~ExtraComponent() override;

    void paint (juce::Graphics&) override;
    void timerCallback (int timerID) override;
    void visibilityChanged() override;

    /** Has the frames for a paint at this display scale started, so that the
        worker makes the first one while the rest of the window paints; the
        ticks follow this scale until the next paint. */
    void prepareFor (float scale);

    /** While hidden, has the frames for a paint at this display scale made
        as part of a change of look under way (LookChange), which waits for
        the first of them: shown when the change ends, it draws at once. */
    void joinLookChange (float scale);

    /** The frame drawn for the current progress; -1 when the strip has no frames. */
    int currentFrame() const;

    /** True while the animation's frames are kept for this component. */
    bool isLoaded() const noexcept { return made != nullptr; }

    /** The frames played, at the pixel size last painted; null while hidden. */
    const AnimationFrames* getFrames() const noexcept { return made.get(); }

    std::function<float()> source;
    float frameCount = 60.0f;
    FilmStrip frames;
    float progress = 0.0f;
    int mode = 3;

    static constexpr int loopingMode = 3;
    static constexpr int tickMilliseconds = 60;

    /** True while a frame shown before stands in for the frames being made. */
    bool isShowingStandIn() const noexcept { return standIn.isValid(); }

private:
    void showFrame (int frame);
    void repaintChanged (const juce::RectangleList<int>& changedPixels, float scale);
    void useSize (juce::Rectangle<int> pixelSize);
    juce::Rectangle<int> pixelSizeAt (float scale) const;
    void release();

    /** Joins the change of look under way, once, to be shown with the rest of it. */
    void waitInLookChange();
    void lookChanged() override;
    void sizeSettled() override;
    void drawStandIn (juce::Graphics&, juce::Rectangle<int> size, float scale);
    void drawCanvas (juce::Graphics&, juce::Rectangle<int> size, float scale);

    std::shared_ptr<const AnimationFrames> made;
    juce::Image canvas;
    int canvasFrame = -1;

    // Where the canvas shows a star, in points, for the frame and pixel size
    // it was found for.
    juce::RectangleList<int> visible;
    int visibleFrame = -1;
    juce::Rectangle<int> visibleSize;
    static constexpr int visibleTilePoints = 8;

    // The last picture shown at another size (or made by a first paint),
    // drawn scaled until the canvas can show the frame at this size.
    juce::Image standIn;
    juce::Image standInStretched; // the stand-in at the size last drawn
    bool waitingInChange = false;

    // The display scale of the last paint, or of the panel's paint the
    // frames were last asked for at (prepareFor); 0 before either.
    float paintScale = 0.0f;

    // The frame last asked to be painted; -1 before any.
    int requestedFrame = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExtraComponent)
};
