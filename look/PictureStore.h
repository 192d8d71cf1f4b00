#pragma once

#include "look/AnimationFrames.h"
#include "look/FrameMaker.h"
#include "look/PictureCache.h"
#include "look/PictureWorkers.h"
#include "look/ShownSizes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>

/** The decoded picture frames of the whole process, shared by every holder in
    every plug-in instance. Holders reach it through FilmStrip; tests and tools
    change how it makes frames through PictureStoreSeam. Message thread only.

    A frame is decoded alone, when it is first asked for, and kept at the pixel
    size it was asked for (the size it covers on screen), so a paint at rest
    only copies pixels.

    One byte budget covers the frames of every size and display scale in the
    process (PictureCache); past it the least recently used frames go first.
    The frames a control shows stay with it (FilmStrip) whatever the budget
    lets go of. Frames of a size no longer shown anywhere (the window was
    resized, the display scale changed) go within a second (ShownSizes).

    A picture's frames are kept only while some holder holds it: when the last
    one lets go, they are freed at once, and when nothing is held any more the
    freed memory is handed back to the system.

    Frames asked for ahead of a paint, and an animation's frames, are made on
    workers (PictureWorkers) by the frame maker (FrameMaker). An animation is
    not kept frame by frame: its frames at a shown size are made ahead of need
    as AnimationFrames, shared by every player of that picture and size and
    freed with the last of them. A job whose players are gone stops at its
    next frame. An animation the art stores as steps is followed step by step
    (StepFollower).
*/
class PictureStore : private juce::DeletedAtShutdown, private juce::AsyncUpdater, private juce::Timer
{
public:
    JUCE_DECLARE_SINGLETON (PictureStore, false)

    /** The frame of a picture at a pixel size (empty: the art's own size);
        invalid when the picture has no such frame. Decodes on a miss. */
    juce::Image fetch (int number, int frame, juce::Rectangle<int> pixelSize = {});

    /** The cached frame, or an invalid image; never decodes. */
    juce::Image find (int number, int frame, juce::Rectangle<int> pixelSize = {});

    /** True when the frame at that pixel size is in the store. Otherwise has
        it made on a worker of its own, so that the paint that shows it only
        copies pixels, and calls whenReady on the message thread once it is in
        the store (not when nothing holds the picture by then). A frame asked
        for again while it is being made is made once. */
    bool prepare (int number, int frame, juce::Rectangle<int> pixelSize, std::function<void()> whenReady = {});

    /** The frames of an animation at a pixel size, made in playing order from
        firstFrame by the worker (already made or being made when another
        player shows the same picture at the same size). Null for an unknown
        picture or an empty size. */
    std::shared_ptr<const AnimationFrames> animation (int number, int frameCount,
                                                      juce::Rectangle<int> pixelSize, int firstFrame);

    /** Holds are counted per picture number; when no held number shares a
        picture's frames any more, they are freed. */
    void hold (int number);
    void letGo (int number);

    /** A holder shows frames of the picture at this pixel size, or no longer
        does. Once nobody shows a size that a holder moved away from (the
        window was resized, the display scale changed), its frames go within a
        second; a holder that merely names another picture leaves the frames
        to the holds (a lit strip kept for the next flash). */
    void showing (int number, juce::Rectangle<int> pixelSize);
    void notShowing (int number, juce::Rectangle<int> pixelSize, bool sizeLeft);

    /** How long the frames of a size nobody shows any more are kept (a size
        passed through while the window is dragged is not worth keeping). */
    static constexpr int retireMilliseconds = 500;

    /** An animation's frame made now, on the calling thread, scaled as the
        worker scales its frames, and not kept: for a first paint that has
        nothing at all to show yet. */
    juce::Image makeNow (int number, int frame, juce::Rectangle<int> pixelSize);

    /** The picture whose decoded frames a number shares (pictures that look
        alike share their frames). */
    int sourceOf (int number) const;

    /** Frames held in the cache of one picture (by its source). */
    int framesOf (int number) const;
    size_t bytesInUse();

    /** The budget of every frame of the process, whatever its size. */
    static constexpr size_t defaultBudget = PictureCache::defaultBudget;

    /** Frees every frame no holder holds (there are none outside a test or a
        tool that keeps frames past their holders) and returns the memory. */
    void releaseUnused();

    /** Gives the memory the allocator keeps of freed pictures back to the
        system on the frame worker: it takes milliseconds, which the message
        thread does not wait for. Asked again before it has run, it runs once. */
    void returnFreedMemorySoon();

    /** Has the pages of a large picture about to be painted into a band at a
        time given their memory on a worker, what they hold left as it is: a
        page first touched in a paint costs microseconds on a virtual
        machine, thousands of them a stall. */
    void populateSoon (const juce::Image&);

private:
    friend class PictureStoreSeam;

    PictureStore();
    ~PictureStore() override;

    using Key = picturekeys::Frame;

    Key keyOf (int number, int frame, juce::Rectangle<int> pixelSize) const;
    juce::Image decode (int number, int frame, juce::Rectangle<int> pixelSize);
    void deliverPrepared();
    void dropRetired();
    bool isHeld (int source) const;
    void timerCallback() override;
    void handleAsyncUpdate() override;

    FrameMaker maker;
    PictureCache cache;
    ShownSizes sizes;
    std::map<int, int> holds;
    std::atomic<bool> memoryToReturn { false };
    bool returnWhenSettled = false; // frames of sizes left were freed
    std::function<void()> memoryReturner;
    int misses = 0;
    PictureWorkers workers { sizes, [this] { triggerAsyncUpdate(); } };

    JUCE_DECLARE_NON_COPYABLE (PictureStore)
};
