#pragma once

#include "look/LookChange.h"
#include "look/PictureStore.h"
#include "look/SizeSettle.h"
#include "resources/ArtworkInventory.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>

/** One embedded picture as a control shows it: a vertical strip of equal
    frames, frame 0 at the top (a plain picture is a strip of one frame).

    Naming a picture decodes nothing; counts and sizes come from the artwork
    inventory. Drawing a frame fetches just that frame from the shared
    PictureStore, at the pixel size the destination covers on the screen (or
    image) drawn to, decoding it there and then when it is not cached, and
    copies it unscaled; the frames it shows stay with it, whatever the store
    lets go of meanwhile. From its first fetch the strip holds its picture in the
    store until it is released, names another picture, is destroyed, or the
    control it is shown on is hidden.

    A paint never waits for a frame, and decodes one only when the strip has
    nothing at all to show yet (its first paint). Drawn at a new size, or after
    it names another picture, the strip has the new frame made off the message
    thread and meanwhile draws what it showed before, scaled; the control it
    is shown on is repainted when the new frame is there. While a change of
    the whole look is under way (LookChange), the old frames stay until every
    picture of the new look is there; while the window is dragged to new
    sizes (SizeSettle), what was shown before stays, stretched, until the size
    holds still.
*/
class FilmStrip : private juce::ComponentListener, private LookChange::Member, private SizeSettle::Member
{
public:
    FilmStrip() = default;

    /** frameCount 0 takes the count from the inventory. */
    explicit FilmStrip (int imageNumber, int frameCount = 0);
    ~FilmStrip() override;

    /** Names the picture to show (0: none) and lets go of the previous one.
        Naming the picture already named keeps its frames. */
    void setImage (int imageNumber, int frameCount = 0);

    /** Lets go of the frames but keeps the picture's number. */
    void release();

    /** Holds the picture without fetching anything, so frames another holder
        makes of it stay while that holder shows something else. */
    void hold();

    /** The control the strip is shown on: hiding it lets go of the frames,
        and it is repainted when a frame the strip waits for is there. */
    void setOwner (juce::Component*);

    /** Repainted when a frame the strip waits for is there, without the
        owner's letting go of the frames when hidden. */
    void setRepaintTarget (juce::Component*);

    /** True while the strip draws frames it showed before in place of the
        ones it waits for. */
    bool isShowingStandIn() const noexcept;

    int getImageNumber() const noexcept { return number; }
    int getNumFrames() const noexcept { return frameCount; }

    /** The size of one frame of the art, without decoding; empty for no picture. */
    juce::Rectangle<int> getFrameBounds() const noexcept;

    /** True when a picture with at least one frame is named. */
    bool isValid() const noexcept { return frameCount > 0; }

    /** True while the strip holds its picture and the store has frames of it. */
    bool isLoaded() const;

    /** A frame at the art's own size; invalid when the index is outside the
        frames or the picture cannot be decoded. */
    juce::Image getFrame (int index);

    /** A frame at a pixel size, decoded and scaled on a miss. */
    juce::Image getFrame (int index, juce::Rectangle<int> pixelSize);

    /** True when the frame can be drawn at the pixel size the strip last drew
        at without a decode, or when it has drawn nothing yet (its first paint
        decodes what it shows). Otherwise has the frame made off the message
        thread and calls whenReady on the message thread once it can be drawn:
        a control that waits for that before it repaints never decodes in its
        paint. Asked again for the same frame before it is there, only the
        last whenReady is called. */
    bool prepare (int index, std::function<void()> whenReady);

    /** Draws the frame into the destination, using the frame made for the
        destination's size in the context's pixels; false when nothing was drawn. */
    bool drawFrame (juce::Graphics&, int index, juce::Rectangle<float> destination, float opacity = 1.0f);

    /** Draws pixels made for the pixel area of a context of the given scale,
        copying them without resampling. */
    static void drawPixels (juce::Graphics&, const juce::Image& pixels, juce::Rectangle<int> area, float scale, float opacity = 1.0f);

    /** The pixels a destination covers in a context of the given scale. */
    static juce::Rectangle<int> pixelAreaOf (juce::Rectangle<float> destination, float scale);

    /** The number of a picture in a theme (1 bright, anything else dark); a
        picture shared by both themes answers for either. 0 when there is none. */
    static int numberFor (artwork::Picture, int theme);

    /** Frees frames nobody holds and hands the memory back to the system. */
    static void releaseUnused() { PictureStore::getInstance()->releaseUnused(); }

private:
    void componentVisibilityChanged (juce::Component&) override;
    void componentBeingDeleted (juce::Component&) override;
    void lookChanged() override;
    void sizeSettled() override;
    bool waitsForStillSize();
    bool request (int index);

    struct Shown;
    juce::Image shownFrame (int index) const;
    void keepShown (int index, const juce::Image&);
    void showAtSize (juce::Rectangle<int> size);
    void keepAsStandIn();
    void dropStandIn();
    void askFor (int index);
    void callBack (int index, juce::Rectangle<int> size);
    void repaintTarget();
    void letGoOfPicture();

    int number = 0;
    int frameCount = 0;
    bool holding = false;
    juce::Rectangle<int> shownSize; // the pixel size of the last frame drawn
    juce::Rectangle<int> registeredSize; // the size the store knows it shows

    // The frames last drawn (a lamp and its glow: two at once), kept here as
    // well as in the store: the store's budget may push a frame out while it
    // is on screen, and it must not be decoded again when it is painted again.
    struct Shown
    {
        int index = -1;
        juce::Image pixels;
        juce::Image stretched; // a stand-in's pixels at the size shown now
    };
    std::array<Shown, 2> shown;

    // What was on screen before the size or the picture changed, drawn scaled
    // until the new frames are there; `changed` when the picture did.
    std::array<Shown, 2> standIn;
    std::array<juce::Image, 2> stretchBuffers; // each stand-in's stretched pixels, kept through a drag
    bool changed = false;
    std::set<int> asked; // frames being made for the current size

    // Whom prepare calls back when a frame arrives: the last caller per frame.
    struct Waiting
    {
        juce::Rectangle<int> size;
        std::function<void()> call;
        bool requested = false; // the store makes it and calls back
    };
    std::map<int, Waiting> waiting;
    juce::Rectangle<int> waitingArea; // where the frames waited for are drawn
    bool drawnWhileMoving = false; // a paint drew a stand-in for a still size

    juce::Component::SafePointer<juce::Component> owner, target;
    std::shared_ptr<FilmStrip*> self { std::make_shared<FilmStrip*> (this) };

    JUCE_DECLARE_NON_COPYABLE (FilmStrip)
};
