#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "look/SizeSettle.h"

#include <functional>

/** Keeps an opaque component, with everything inside it, painted into one
    picture at the pixel size it is shown at, for a short while after the
    window system had it painted whole (the window appearing, or uncovered).
    Such paints tend to come in runs: the window appears and its first
    exposure follows; a window dragged across it uncovers it again and again.
    While the picture is kept each of them only copies it; an area the
    component or a control in it asks to repaint is drawn into it first, and
    only that area. At rest nothing is kept, and a repaint draws as usual.

    While its window is dragged through sizes (SizeSettle) the panel is not
    painted at all: the picture of its last whole paint is drawn stretched to
    each new size, to the nearest pixel, in one pass. Painting the panel at
    every step drew each control's stand-in stretched on its own, tens of
    milliseconds of the message thread a step at the larger sizes. Once the
    size holds still the panel is painted whole again at its new size. So a
    whole paint at a size the panel has just come to keeps its picture too,
    in pixels with room to grow: the step after it may be a drag's.

    At a display scale that is not a whole number it keeps nothing (the picture
    would be resampled on its way to the screen); nor while its window is not
    seen (ScreenPresence), when the parts that change only mark their change,
    so a picture painted then would miss the next one.
*/
class PanelPicture : public juce::CachedComponentImage, private juce::Timer, private SizeSettle::Member
{
public:
    explicit PanelPicture (juce::Component& owner, int keepForMilliseconds = keepMilliseconds);
    ~PanelPicture() override;

    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

    /** The next whole paint draws straight into the window and keeps
        nothing: it shows something new (a theme), and a picture made for it
        would add megabytes of fresh memory and a copy to that one paint. */
    void paintNextWholeStraight() noexcept { straightOnce = composing == Composing::no; }

    /** The owner's next look (a theme, a layout) is shown whole in one
        repaint that copies a picture of it painted beforehand, a band of at
        most pixelsPerBand pixels a message: a whole paint of the panel at
        twice the design size is more than a frame's time of the message
        thread. Until then the window keeps what it shows: the repaints of the
        owner and its parts are held back from it (an area asked for after its
        band was painted is painted again into the picture before it is
        shown). Where no picture can be kept (a scale that is no whole number,
        a window not seen) the next whole paint goes straight to the window. */
    void composeNextWhole();

    /** While this says so the bands wait (a fade over the window paints
        pictures of its own: the two would share the message thread's slices). */
    std::function<bool()> bandsWaitWhile;

    /** True from composeNextWhole() until the paint that shows the new look. */
    bool isComposing() const noexcept { return composing != Composing::no; }

    /** True once the new look is painted whole, until the paint that shows it. */
    bool isComposed() const noexcept { return composing == Composing::shown; }

    static constexpr int pixelsPerBand = 128 * 1024;
    static constexpr int bandMilliseconds = 2;

    /** Called by the owner's parent just before it gives the owner new
        bounds: keeps a picture of what the owner shows now, at the pixel
        size it shows it, to stand stretched for the new size until the size
        holds still. The change may be a drag's first step, and a whole paint
        at a new size has every control stretch its stand-in on its own.
        Nothing is kept for a change of shape (another layout), for a panel
        not shown whole before or not seen, or at a scale that is no whole
        number. */
    void keepBeforeResize (juce::Rectangle<int> newBounds);

    /** True while a picture kept before a resize stands in, stretched, for
        whatever the owner shows at `newBounds` until the size holds still:
        the owner's parts need not follow each step. False for bounds of
        another shape (another layout), which are painted whole. */
    bool standsInFor (juce::Rectangle<int> newBounds) const;

    /** The picture kept now; invalid while none is. */
    const juce::Image& getPicture() const noexcept { return picture; }

    /** How long a picture is kept after the last whole paint. */
    static constexpr int keepMilliseconds = 3000;

private:
    void timerCallback() override;
    void sizeSettled() override;
    bool canKeepAt (float scale) const;
    static bool sameShape (juce::Rectangle<int> from, juce::Rectangle<int> to);
    enum class Room
    {
        toGrow,
        exact
    };

    void makeRoomFor (juce::Rectangle<int> size, Room = Room::toGrow);
    void drawStretched (juce::Graphics&, float scale);
    void drawStale (int pixelsPerPoint, juce::Rectangle<int> within);
    void composeNextBand();
    void stopComposing();

    juce::Component& owner;
    const int keepFor;
    juce::Image picture;
    juce::Image pixels; // the picture's, with room to grow
    juce::Image stretchPixels, stretched; // the picture stretched during a drag
    juce::RectangleList<int> valid;

    // What was asked to be repainted since the last paint: the span of the
    // areas, and whether one of them was all of it.
    juce::Rectangle<int> askedSpan;
    bool askedWhole = false;
    bool straightOnce = false;
    bool heldForResize = false; // a picture from before a size change stands in until the size holds still

    // A new look painted into the picture a band a step: while `bands` run
    // the owner's repaints are held back from the window; once `shown` is
    // next, the whole repaint that copies it has been asked for.
    enum class Composing
    {
        no,
        bands,
        shown
    };

    Composing composing = Composing::no;
    int composedRows = 0; // of the owner's, from its top
    int sweeps = 0;
    static constexpr int mostSweeps = 3;

    struct BandStep : juce::Timer
    {
        explicit BandStep (PanelPicture& p) : picture (p) {}
        void timerCallback() override { picture.composeNextBand(); }
        PanelPicture& picture;
    };

    BandStep bandStep { *this };
    float shownScale = 0.0f; // of the last whole paint

    JUCE_DECLARE_NON_COPYABLE (PanelPicture)
};
