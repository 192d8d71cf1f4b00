/*
 * Runs the store's three single-thread pools. prepare entries are shared between the frame worker
 * and the caller under preparingLock. Each entry collects callbacks and, once done, the made
 * image, until takeArrived removes it. Animations are tracked by weak pointer, so a job's frames
 * live only as long as some player keeps them. Memory return and page population are queued jobs
 * that capture what they need.
 */
#include "look/PictureWorkers.h"

#include "look/MappedImageType.h"
#include "platform/MappedMemory.h"
#include "platform/ReturnMemory.h"

#include <utility>

PictureWorkers::PictureWorkers (const ShownSizes& shownSizes, std::function<void()> whenArrived)
    : sizes (shownSizes),
      arrived (std::move (whenArrived))
{
}

PictureWorkers::~PictureWorkers()
{
    stop();
}

// Each pool interrupts its running job and waits up to 5 seconds for it, the animation pool first.
void PictureWorkers::stop()
{
    animationWorker.removeAllJobs (true, 5000);
    frameWorker.removeAllJobs (true, 5000);
    pageWorker.removeAllJobs (true, 5000);
}

void PictureWorkers::prepare (const Key& key, int number, const FrameMaker& maker, std::function<void()> whenReady)
{
    int round = 0;

    {
        const std::lock_guard<std::mutex> lock (preparingLock);
        // try_emplace makes a repeated request for the same key add its callback without queuing a
        // second job.
        const auto [it, isNew] = preparing.try_emplace (key);

        if (whenReady)
            it->second.whenReady.push_back (std::move (whenReady));

        if (! isNew)
            return;

        // The round is recorded so a job queued before forgetPrepared can recognise that its
        // result is stale.
        round = preparingRound;
    }

    const juce::Rectangle<int> size (std::get<2> (key), std::get<3> (key));

    frameWorker.addJob ([this, key, number, round, maker, size] {
        // A size the window has left while the frame waited is not made (a
        // drag passes through many); its callers are told all the same.
        const auto made = sizes.isWanted (picturekeys::sizeOf (key)) ? maker.make (number, std::get<1> (key), size) : juce::Image();

        {
            const std::lock_guard<std::mutex> lock (preparingLock);
            const auto found = preparing.find (key);

            // A stale round or a vanished entry discards the result without calling arrived. A key
            // asked for again after forgetPrepared is not filled by the old job.
            if (found == preparing.end() || round != preparingRound)
                return;

            found->second.made = made;
            found->second.done = true;
        }

        // Called outside the lock.
        arrived();
    });
}

juce::Image PictureWorkers::takeMade (const Key& key)
{
    const std::lock_guard<std::mutex> lock (preparingLock);
    const auto found = preparing.find (key);

    if (found == preparing.end() || ! found->second.done)
        return {};

    // The entry stays done with an invalid image, so takeArrived still returns it with its
    // callbacks.
    return std::exchange (found->second.made, {});
}

std::vector<PictureWorkers::Arrived> PictureWorkers::takeArrived()
{
    std::vector<Arrived> done;
    const std::lock_guard<std::mutex> lock (preparingLock);

    for (auto it = preparing.begin(); it != preparing.end();)
    {
        if (it->second.done)
        {
            // Done entries leave the map here, so a later prepare of the same key queues a fresh
            // job.
            done.push_back ({ it->first, std::move (it->second.made), std::move (it->second.whenReady) });
            it = preparing.erase (it);
        }
        else
        {
            ++it;
        }
    }

    return done;
}

int PictureWorkers::preparingCount()
{
    const std::lock_guard<std::mutex> lock (preparingLock);
    return (int) preparing.size();
}

std::set<picturekeys::Size> PictureWorkers::preparingSizes()
{
    std::set<picturekeys::Size> found;
    const std::lock_guard<std::mutex> lock (preparingLock);

    for (auto& entry : preparing)
        found.insert (picturekeys::sizeOf (entry.first));

    return found;
}

void PictureWorkers::forgetPrepared()
{
    const std::lock_guard<std::mutex> lock (preparingLock);
    preparing.clear();
    ++preparingRound;
}

std::shared_ptr<const AnimationFrames> PictureWorkers::animation (const picturekeys::Animation& key, int frameCount,
                                                                  juce::Rectangle<int> pixelSize, int firstFrame,
                                                                  const std::function<AnimationJob::MakeNext()>& makeNextFor)
{
    forgetFinishedAnimations();

    // operator[] inserts an empty weak pointer for a new key, which locks to null and falls
    // through to a new job.
    if (auto known = animations[key].lock())
        return known;

    auto frames = std::make_shared<AnimationFrames> (frameCount, pixelSize, firstFrame);
    animations[key] = frames;
    animationWorker.addJob (new AnimationJob (frames, makeNextFor()), true);
    return frames;
}

void PictureWorkers::forgetFinishedAnimations()
{
    for (auto it = animations.begin(); it != animations.end();)
        it = it->second.expired() ? animations.erase (it) : std::next (it);
}

int PictureWorkers::animationCount()
{
    forgetFinishedAnimations();
    return (int) animations.size();
}

size_t PictureWorkers::animationBytes()
{
    size_t total = 0;

    for (auto& [key, weak] : animations)
        if (auto frames = weak.lock())
            total += frames->getBytes();

    return total;
}

void PictureWorkers::forgetAnimations()
{
    animations.clear();
}

void PictureWorkers::giveBack (const std::function<void()>& returner)
{
    // A test's stand-in, or the allocator giving its freed pages back.
    if (returner)
        returner();
    else
        platform::returnFreedMemory();
}

void PictureWorkers::returnFreedMemorySoon (std::function<void()> returner)
{
    if (returnQueued.exchange (true))
        return;

    frameWorker.addJob ([this, returner = std::move (returner)] {
        // The flag clears before the return runs, so a request made while memory is being given
        // back queues one more.
        returnQueued = false;
        giveBack (returner);
    });
}

void PictureWorkers::populate (juce::Image image)
{
    // Only memory mapped for the picture alone: the heap's pages around a
    // small one are not the picture's to give.
    if (! MappedImageType::isMapped (image))
        return;

    // Capturing the image by value keeps its pixels alive until the job runs.
    pageWorker.addJob ([image] {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

        if (pixels.height > 0 && pixels.width > 0)
            platform::MappedMemory::populate (pixels.data, (size_t) pixels.lineStride * (size_t) (pixels.height - 1)
                                                               + (size_t) pixels.pixelStride * (size_t) pixels.width);
    });
}
