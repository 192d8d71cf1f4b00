#pragma once

#include "look/AnimationFrames.h"
#include "look/AnimationJob.h"
#include "look/FrameMaker.h"
#include "look/PictureKeys.h"
#include "look/ShownSizes.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

/** The picture store's worker threads. One makes the frames asked for
    ahead of a paint (prepare), so that they never wait behind an
    animation's cycle; another makes animations' frames in playing order,
    one job per picture and size, shared by every player of it. The freed
    memory the allocator keeps is given back on the first. A third gives
    the pages of large pictures about to be painted their memory, so that
    neither the paint nor the frames of a new look wait for it.
*/
class PictureWorkers
{
public:
    /** `arrived` is called on a worker whenever a prepared frame is made:
        the message thread then collects it with takeArrived. */
    PictureWorkers (const ShownSizes&, std::function<void()> arrived);
    ~PictureWorkers();

    /** Waits for the job under way and drops the rest. */
    void stop();

    using Key = picturekeys::Frame;

    /** Has the frame made on the worker (once however often it is asked for
        while it is being made) and keeps whenReady for the delivery. A frame
        of a size every holder has left by the time its turn comes is not
        made; its callers are told all the same. */
    void prepare (const Key&, int number, const FrameMaker&, std::function<void()> whenReady);

    /** The frame made for the key, taken before its delivery; invalid while
        it is not made. Its callers are still told, when the delivery comes. */
    juce::Image takeMade (const Key&);

    struct Arrived
    {
        Key key;
        juce::Image made; // invalid when the art would not decode, or the size was left
        std::vector<std::function<void()>> whenReady;
    };

    /** The frames made since the last call, with their callers. */
    std::vector<Arrived> takeArrived();

    /** Frames asked for that have not been taken by takeArrived yet. */
    int preparingCount();

    /** The sizes of those frames. */
    std::set<picturekeys::Size> preparingSizes();

    /** Forgets every frame asked for; jobs still queued make nothing that
        reaches anyone (the way frames are made has changed). */
    void forgetPrepared();

    /** The frames of an animation at a size, already made or being made when
        another player shows it; otherwise new frames, made by a job that
        makeNextFor() gives the maker of. */
    std::shared_ptr<const AnimationFrames> animation (const picturekeys::Animation&, int frameCount,
                                                      juce::Rectangle<int> pixelSize, int firstFrame,
                                                      const std::function<AnimationJob::MakeNext()>& makeNextFor);

    /** Animations some player still shows, and the bytes of their frames. */
    int animationCount();
    size_t animationBytes();
    void forgetAnimations();

    /** Gives the memory the allocator keeps of freed pictures back on the
        frame worker (the returner, or the allocator's own when empty); asked
        again before it has run, it runs once. */
    void returnFreedMemorySoon (std::function<void()> returner);

    /** Has the pages of the picture's pixels given their memory on the page
        worker, what they hold left as it is: the message thread may already
        be painting into them. The picture is kept until then. */
    void populate (juce::Image);

    /** Gives freed memory back now, on the calling thread. */
    static void giveBack (const std::function<void()>& returner);

private:
    void forgetFinishedAnimations();

    struct Preparing
    {
        std::vector<std::function<void()>> whenReady;
        juce::Image made;
        bool done = false;
    };

    const ShownSizes& sizes;
    std::function<void()> arrived;

    std::mutex preparingLock;
    std::map<Key, Preparing> preparing;
    int preparingRound = 0; // forgetPrepared makes what was being made stale

    std::map<picturekeys::Animation, std::weak_ptr<AnimationFrames>> animations;
    std::atomic<bool> returnQueued { false };

    juce::ThreadPool animationWorker { 1 };
    juce::ThreadPool frameWorker { 1 };
    juce::ThreadPool pageWorker { 1 };

    JUCE_DECLARE_NON_COPYABLE (PictureWorkers)
};
