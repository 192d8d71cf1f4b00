#pragma once

#include "look/AnimationFrames.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

/** The decoded picture frames of the whole process, shared by every holder in
    every plug-in instance. Holders reach it through FilmStrip; only tests and
    the benchmarks talk to it directly. Message thread only.

    A frame is decoded alone, when it is first asked for, and kept at the pixel
    size it was asked for (the size it covers on screen), so a paint at rest
    only copies pixels.

    One byte budget covers the frames of every size and display scale in the
    process; past it the least recently used frames go first. The frames a
    control shows stay with it (FilmStrip) whatever the budget lets go of.
    Frames of a size no longer shown anywhere (the window was resized, the
    display scale changed) go within a second.

    A picture's frames are kept only while some holder holds it: when the last
    one lets go, they are freed at once, and when nothing is held any more the
    freed memory is handed back to the system.

    An animation is not kept frame by frame: its frames at a shown size are
    made ahead of need by one worker thread as AnimationFrames, shared by every
    player of that picture and size and freed with the last of them. A job
    whose players are gone stops at its next frame. An animation the art
    stores as steps is followed step by step at the art's size and scaled only
    where a step reaches, with a resampler whose pixels do not depend on the
    region scaled, so each frame is exactly the whole frame scaled.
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

    /** Frames being made by prepare that have not reached the store yet. */
    int preparingCount();

    /** The frames of an animation at a pixel size, made in playing order from
        firstFrame by the worker (already made or being made when another
        player shows the same picture at the same size). Null for an unknown
        picture or an empty size. */
    std::shared_ptr<const AnimationFrames> animation (int number, int frameCount,
                                                      juce::Rectangle<int> pixelSize, int firstFrame);

    /** Animations at some size that a player still shows. */
    int animationCount();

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

    /** Frames held in the cache, of one picture (by its source) or of all. */
    int framesOf (int number) const;
    int frameCount() const noexcept { return (int) order.size(); }
    size_t bytesInUse();

    /** The budget of every frame of the process, whatever its size. */
    static constexpr size_t defaultBudget = 64u * 1024u * 1024u;
    void setBudget (size_t newBudget);
    size_t getBudget() const noexcept { return budget; }

    /** Frees every frame no holder holds (there are none outside a test or a
        tool that keeps frames past their holders) and returns the memory. */
    void releaseUnused();

    /** Gives the memory the allocator keeps of freed pictures back to the
        system on the frame worker: it takes milliseconds, which the message
        thread does not wait for. Asked again before it has run, it runs once. */
    void returnFreedMemorySoon();

    /** For tests: what gives freed memory back (empty: the allocator's own). */
    void setMemoryReturner (std::function<void()>);

    /** Makes a frame of a picture at a pixel size in place of the embedded art. */
    using FrameMaker = std::function<juce::Image (int number, int frame, juce::Rectangle<int> pixelSize)>;

    /** For tests and tools: frames come from the maker (empty: from the art
        again). Numbers then never share frames. Drops every frame and count. */
    void setFrameMaker (FrameMaker);
    int getDecodeCount (int number) const;
    int getTotalDecodeCount() const;

    /** Frames asked for since the start, and of those the ones that could not
        be given (an art that would not decode): a paint whose misses stay
        at 0 showed every picture it drew. */
    int getMissCount() const noexcept { return misses; }

private:
    PictureStore() = default;
    ~PictureStore() override;

    using Key = std::tuple<int, int, int, int>; // source, frame, width, height

    struct Entry
    {
        Key key;
        juce::Image image;
    };

    void keepWithinBudget (const Entry* keep);

    using SizeKey = std::tuple<int, int, int>; // source, width, height
    static SizeKey sizeOf (const Key& key) { return { std::get<0> (key), std::get<2> (key), std::get<3> (key) }; }
    void timerCallback() override;
    void dropRetired();

    using AnimationKey = std::tuple<int, int, int, int>; // source, frames, width, height

    juce::Image decode (int number, int frame, juce::Rectangle<int> pixelSize);

    // The frame from the given maker, or decoded from the art and scaled;
    // touches no cache, so the frame worker calls it too.
    juce::Image make (const FrameMaker&, int number, int frame, juce::Rectangle<int> pixelSize);
    juce::Image takePrepared (const Key&);
    void deliverPrepared();
    void insert (const Key&, const juce::Image&);
    std::list<Entry>::iterator erase (std::list<Entry>::iterator);
    void dropFramesOf (int source);
    bool isHeld (int source) const;
    void handleAsyncUpdate() override;
    void countDecode (int number);
    void forgetFinishedAnimations();

    FrameMaker maker;
    size_t budget = defaultBudget;
    size_t bytes = 0;
    std::map<SizeKey, int> shownSizes; // holders showing each size
    std::map<SizeKey, juce::uint32> retiredSizes; // when nobody showed it any more
    std::list<Entry> order; // most recently used first
    std::map<Key, std::list<Entry>::iterator> entries;
    std::map<int, int> holds;
    std::array<std::atomic<int>, 256> decodeCounts {};
    std::map<AnimationKey, std::weak_ptr<AnimationFrames>> animations;
    juce::ThreadPool worker { 1 };

    // Frames asked for ahead of a paint: made on a worker of their own, so that
    // they never wait behind an animation's cycle.
    struct Preparing
    {
        std::vector<std::function<void()>> whenReady;
        juce::Image made;
        bool done = false;
    };

    std::mutex preparingLock;
    std::map<Key, Preparing> preparing;
    std::set<SizeKey> unwantedSizes; // left by every holder: not made any more
    int preparingRound = 0; // a new frame maker makes what was being made stale
    std::atomic<bool> memoryToReturn { false }, returnQueued { false };
    std::function<void()> memoryReturner;
    juce::ThreadPool frameWorker { 1 };
    int misses = 0;

    JUCE_DECLARE_NON_COPYABLE (PictureStore)
};
