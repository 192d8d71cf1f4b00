/*
 * Keeps decoded picture frames for the whole process, keyed by source picture, frame and pixel
 * size. find only reads the cache. fetch falls back to a frame a worker has finished but not yet
 * delivered, then decodes on the calling thread. prepare queues a worker job instead; when it
 * finishes, the workers trigger the async update, and deliverPrepared moves the frame into the
 * cache and runs the callers' callbacks. Holds are counted per number, and a source's frames are
 * dropped once no held number maps to it. showing and notShowing feed ShownSizes, and a timer
 * drops frames of sizes that have retired.
 */
#include "look/PictureStore.h"

#include "look/StepFollower.h"
#include "resources/ArtworkInventory.h"
#include "resources/ImageRegistry.h"

#include <utility>

JUCE_IMPLEMENT_SINGLETON (PictureStore)

PictureStore::PictureStore() = default;

// Workers stop first, so no running job can trigger another async update after cancelPendingUpdate
// has run.
PictureStore::~PictureStore()
{
    workers.stop();
    cancelPendingUpdate();
    stopTimer();
    clearSingletonInstance();
}

// Unknown numbers give 0. For example, an entry for 7 with sameAs 3 gives 3, and an entry with
// sameAs 0 gives 7 itself.
int PictureStore::sourceOf (int number) const
{
    const auto* entry = artwork::ArtworkInventory::find (number);

    if (entry == nullptr)
        return 0;

    // Made frames belong to their own number, so they never share.
    return maker.isSubstituted() || entry->sameAs == 0 ? number : entry->sameAs;
}

// Only width and height enter the key, so two rectangles of the same size at different positions
// share frames.
PictureStore::Key PictureStore::keyOf (int number, int frame, juce::Rectangle<int> pixelSize) const
{
    return { sourceOf (number), frame, pixelSize.getWidth(), pixelSize.getHeight() };
}

juce::Image PictureStore::find (int number, int frame, juce::Rectangle<int> pixelSize)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto* entry = artwork::ArtworkInventory::find (number);

    if (entry == nullptr || frame < 0 || frame >= entry->frames)
        return {};

    // Every entry point repeats this defaulting to width by frameHeight, so a request with an
    // empty size and one with the art's own size reach the same key.
    if (pixelSize.isEmpty())
        pixelSize = { entry->width, entry->frameHeight() };

    return cache.find (keyOf (number, frame, pixelSize));
}

// Lookup order is cache, then a frame made by prepare and not yet delivered, then a decode on this
// thread. A frame that still fails counts as a miss.
juce::Image PictureStore::fetch (int number, int frame, juce::Rectangle<int> pixelSize)
{
    if (auto cached = find (number, frame, pixelSize); cached.isValid())
        return cached;

    const auto* entry = artwork::ArtworkInventory::find (number);

    if (entry == nullptr || frame < 0 || frame >= entry->frames)
        return {};

    if (pixelSize.isEmpty())
        pixelSize = { entry->width, entry->frameHeight() };

    const auto key = keyOf (number, frame, pixelSize);
    // Taking the image leaves its preparing entry in place. The callers' callbacks still run at
    // delivery, and deliverPrepared then finds an invalid image and inserts nothing twice.
    auto image = workers.takeMade (key);

    if (! image.isValid())
        image = decode (number, frame, pixelSize);

    if (image.isValid())
        cache.insert (key, image);
    else
        ++misses;

    return image;
}

// When no substitute is set and the frame is cached at the art's own size (find with an empty
// size), it is scaled from that copy instead of decoded again.
juce::Image PictureStore::decode (int number, int frame, juce::Rectangle<int> pixelSize)
{
    // A frame already held at the art's size scales without a second decode.
    if (! maker.isSubstituted())
        if (const auto art = find (number, frame); art.isValid())
            return FrameMaker::scaled (art, pixelSize);

    return maker.make (number, frame, pixelSize);
}

// Returns true when there is nothing to wait for. On a cache hit, whenReady is not called at all.
// Returns false only when a worker job now owns the callback.
bool PictureStore::prepare (int number, int frame, juce::Rectangle<int> pixelSize, std::function<void()> whenReady)
{
    if (find (number, frame, pixelSize).isValid())
        return true;

    const auto* entry = artwork::ArtworkInventory::find (number);

    if (entry == nullptr || frame < 0 || frame >= entry->frames)
        return true; // nothing to make: the paint draws nothing either

    if (pixelSize.isEmpty())
        pixelSize = { entry->width, entry->frameHeight() };

    workers.prepare (keyOf (number, frame, pixelSize), number, maker, std::move (whenReady));
    return false;
}

// Runs from handleAsyncUpdate and directly from letGo. Frames of a picture no longer held are
// skipped together with their callbacks, which are then never called.
void PictureStore::deliverPrepared()
{
    for (auto& [key, made, whenReady] : workers.takeArrived())
    {
        // Nobody holds the picture any more: its frames are not wanted.
        if (! isHeld (std::get<0> (key)))
            continue;

        // A size nobody shows any more by now is not kept either.
        if (made.isValid() && ! cache.contains (key) && sizes.isShown (picturekeys::sizeOf (key)))
            cache.insert (key, made);

        // Told even when the art would not decode: their paint then shows that.
        for (auto& call : whenReady)
            call();
    }
}

// Unlike fetch, an empty size gives an invalid image here, and neither cache nor workers are
// consulted or filled.
juce::Image PictureStore::makeNow (int number, int frame, juce::Rectangle<int> pixelSize)
{
    const auto* entry = artwork::ArtworkInventory::find (number);

    if (entry == nullptr || frame < 0 || frame >= entry->frames || pixelSize.isEmpty())
        return {};

    // Scaled as the animation's own frames are, so that they replace it unseen.
    return maker.makeAsAnimation (number, frame, pixelSize.withZeroOrigin());
}

void PictureStore::showing (int number, juce::Rectangle<int> pixelSize)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (pixelSize.isEmpty() || artwork::ArtworkInventory::find (number) == nullptr)
        return;

    sizes.showing ({ sourceOf (number), pixelSize.getWidth(), pixelSize.getHeight() });
}

void PictureStore::notShowing (int number, juce::Rectangle<int> pixelSize, bool sizeLeft)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (pixelSize.isEmpty() || artwork::ArtworkInventory::find (number) == nullptr)
        return;

    const picturekeys::Size key { sourceOf (number), pixelSize.getWidth(), pixelSize.getHeight() };

    // The timer starts only when ShownSizes reports a newly retiring size, and then ticks every
    // 250 ms (half of retireMilliseconds) until dropRetired stops it.
    if (sizes.notShowing (key, sizeLeft, juce::Time::getMillisecondCounter()) && ! isTimerRunning())
        startTimer (retireMilliseconds / 2);
}

void PictureStore::timerCallback()
{
    dropRetired();
}

void PictureStore::dropRetired()
{
    // Frames of every due size are dropped at once. Dropping any frame marks memory to return,
    // which waits until no size is retiring any more.
    const auto due = sizes.takeRetired (juce::Time::getMillisecondCounter(), (juce::uint32) retireMilliseconds);

    if (cache.dropIf ([&due] (const Key& key) { return due.count (picturekeys::sizeOf (key)) > 0; }))
        returnWhenSettled = true;

    // Sizes still being prepared are passed to forgetLeft whenever some size came due.
    if (! due.empty())
        sizes.forgetLeft (workers.preparingSizes());

    if (sizes.isRetiring())
        return;

    stopTimer();

    // Not while the window is still being resized: the pages given back
    // would be faulted in again by the next step's frames, on the message
    // thread among others.
    if (std::exchange (returnWhenSettled, false))
        returnFreedMemorySoon();
}

std::shared_ptr<const AnimationFrames> PictureStore::animation (int number, int frameCount,
                                                                juce::Rectangle<int> pixelSize, int firstFrame)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto* entry = artwork::ArtworkInventory::find (number);

    if (entry == nullptr || pixelSize.isEmpty())
        return {};

    // A count of 0 or less means every frame, and the count is clamped to the art. With 30 frames:
    // 0 gives 30, 50 gives 30, and 12 stays 12.
    frameCount = juce::jlimit (1, entry->frames, frameCount > 0 ? frameCount : entry->frames);
    // The count is part of the key, so a partial animation never shares a job with the whole one.
    const picturekeys::Animation key { sourceOf (number), frameCount, pixelSize.getWidth(), pixelSize.getHeight() };
    const auto size = pixelSize.withZeroOrigin();
    const juce::Rectangle<int> artSize (entry->width, entry->frameHeight());
    const auto whole = frameCount == entry->frames;

    // The factory runs only when workers.animation creates a new job. Step following needs the
    // whole animation, no substitute and registered steps. Otherwise each frame is scaled from the
    // art's size to the shown size.
    return workers.animation (key, frameCount, pixelSize, firstFrame, [this, number, size, artSize, whole]() -> AnimationJob::MakeNext {
        if (! maker.isSubstituted() && ImageRegistry::hasSteps (number) && whole)
            return [step = AnimationFrames::StepMaker (StepFollower (number, size, maker))] (AnimationFrames& made) {
                return made.makeNextStep (step);
            };

        return [make = maker.animationMaker (number, artSize, size)] (AnimationFrames& made) { return made.makeNext (make); };
    });
}

size_t PictureStore::bytesInUse()
{
    // Counts cached frames plus the frames of animations some player still holds.
    return cache.getBytes() + workers.animationBytes();
}

void PictureStore::hold (int number)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (artwork::ArtworkInventory::find (number) != nullptr)
        ++holds[number];
}

void PictureStore::letGo (int number)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto held = holds.find (number);

    if (held == holds.end())
        return;

    // Extra letGo calls for a number not held are ignored. Frames go only when the count reaches 0
    // and no other held number maps to the same source. For example, if 4 and 9 share source 4,
    // letting go 9 while 4 is held keeps them.
    if (--held->second > 0)
        return;

    holds.erase (held);
    const auto source = sourceOf (number);

    if (isHeld (source))
        return;

    cache.dropIf ([source] (const Key& key) { return std::get<0> (key) == source; });

    // The last editor closing gives its memory back before the host goes on;
    // a switch inside a live editor batches its releases into one.
    if (holds.empty())
    {
        // The pending update is cancelled and its work done now. Arrivals for unheld pictures are
        // discarded and the others' callbacks run before memory is given back on this thread.
        cancelPendingUpdate();
        deliverPrepared();
        PictureWorkers::giveBack (memoryReturner);
    }
    else
    {
        // Several releases before the update runs share one return, which happens on the frame
        // worker.
        memoryToReturn = true;
        triggerAsyncUpdate();
    }
}

bool PictureStore::isHeld (int source) const
{
    // Each held number is mapped through sourceOf, so the cost grows with the number of held
    // numbers.
    for (auto& [number, count] : holds)
        if (sourceOf (number) == source)
            return true;

    return false;
}

int PictureStore::framesOf (int number) const
{
    const auto source = sourceOf (number);
    return cache.countIf ([source] (const Key& key) { return std::get<0> (key) == source; });
}

void PictureStore::releaseUnused()
{
    JUCE_ASSERT_MESSAGE_THREAD

    cache.dropIf ([this] (const Key& key) { return ! isHeld (std::get<0> (key)); });
    memoryToReturn = true;
    // Called directly rather than triggered, so delivery happens and the memory return is queued
    // before this returns.
    handleAsyncUpdate();
}

void PictureStore::handleAsyncUpdate()
{
    deliverPrepared();

    if (memoryToReturn.exchange (false))
        returnFreedMemorySoon();
}

void PictureStore::returnFreedMemorySoon()
{
    workers.returnFreedMemorySoon (memoryReturner);
}

void PictureStore::populateSoon (const juce::Image& image)
{
    workers.populate (image);
}
