#pragma once

#include "editor/PictureStore.h"
#include "resources/ArtworkInventory.h"

/** One embedded picture as a component holds it: a vertical strip of equal
    frames, frame 0 at the top (a plain picture is a strip of one frame).

    Naming a picture decodes nothing; counts and sizes come from the artwork
    inventory. The pixels are fetched from the shared PictureStore the first
    time a frame is asked for, and the frames are sub-images of the one shared
    strip. A heavy strip arrives later: until then no frame is returned and
    nothing is drawn, and the repaint target is repainted when it comes.
    Naming another picture (a theme change) lets go of the old one.
*/
class FilmStrip
{
public:
    FilmStrip() = default;

    /** frameCount 0 takes the count from the inventory. */
    explicit FilmStrip (int imageNumber, int frameCount = 0);

    /** Names the picture to hold (0: none) and lets go of the previous one.
        Naming the picture already held keeps its pixels. */
    void setImage (int imageNumber, int frameCount = 0);

    /** Lets go of the pixels but keeps the picture's number. */
    void release();

    /** The component repainted when a picture decoded on the worker arrives. */
    void setRepaintTarget (juce::Component*);

    int getImageNumber() const noexcept { return number; }
    int getNumFrames() const noexcept { return frameCount; }

    /** The size of one frame, without decoding; empty for no picture. */
    juce::Rectangle<int> getFrameBounds() const noexcept;

    /** True when a picture with at least one frame is named. */
    bool isValid() const noexcept { return frameCount > 0; }

    /** True once the pixels are held. */
    bool isLoaded() const noexcept { return ! frames.isEmpty(); }

    /** Fetches the pixels on first use. An invalid image when the index is
        outside the frames or the picture has not arrived yet. */
    juce::Image getFrame (int index);

    /** Draws the frame stretched into the destination; false when nothing was drawn. */
    bool drawFrame (juce::Graphics&, int index, juce::Rectangle<float> destination, float opacity = 1.0f);

    /** The number of a picture in a theme (1 bright, anything else dark); a
        picture shared by both themes answers for either. 0 when there is none. */
    static int numberFor (artwork::Picture, int theme);

    /** Frees the pictures no holder keeps, e.g. the other theme's after a switch. */
    static void releaseUnused() { PictureStore::releaseUnused(); }

private:
    int number = 0;
    int frameCount = 0;
    juce::Array<juce::Image> frames;
    juce::Component::SafePointer<juce::Component> repaintTarget;
};
