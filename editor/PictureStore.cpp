/*
 * A message-thread picture cache over the framework's ImageCache, with one worker thread for heavy
 * decodes. fetch returns a cached image, decodes a light one (or any, in synchronous mode) at
 * once, or queues a job and records the components to repaint under the picture's key in waiting.
 * The worker decodes queued jobs one at a time and posts each result back to arrived, which caches
 * it and repaints the waiting components. setMode bumps the generation so results of earlier modes
 * are dropped, and resets the pending set and the decode counts.
 */
#include "editor/PictureStore.h"

#include "editor/PictureSeam.h"
#include "resources/ArtworkInventory.h"
#include "resources/ImageRegistry.h"

JUCE_IMPLEMENT_SINGLETON (PictureStore)

PictureStore::PictureStore()
    : juce::Thread ("Picture decoding")
{
}

PictureStore::~PictureStore()
{
    {
        const juce::ScopedLock sl (queueLock);
        queue.clear();
    }

    // A decode cannot be interrupted: the one under way is finished.
    stopThread (-1);
    clearSingletonInstance();
}

juce::int64 PictureStore::cacheKey (int number) const
{
    // Unknown numbers and numbers without data get key 0, which fetch treats as no picture;
    // synthetic keys count down, so generation 2 and number 5 give -(2048 + 5) - 1 = -2054.
    if (artwork::ArtworkInventory::find (number) == nullptr)
        return 0;

    // Synthetic strips get keys of their own for each mode change, so a test
    // never meets the pictures of an earlier one.
    if (mode.synthetic)
        return -((juce::int64) generation * 1024 + number) - 1;

    // The framework's cache keys embedded data by its address; numbers whose
    // pixels are alike share the data and so one decoded image.
    int size = 0;
    return (juce::int64) (juce::pointer_sized_int) ImageRegistry::getData (number, size);
}

bool PictureStore::isHeavy (int number)
{
    const auto* entry = artwork::ArtworkInventory::find (number);
    return entry != nullptr && (juce::int64) entry->width * entry->height > heavyPixelCount;
}

void PictureStore::releaseUnused()
{
    juce::ImageCache::releaseUnusedImages();
}

juce::Image PictureStore::decode (int number, bool synthetic)
{
    if (synthetic)
        return PictureSeam::makeSyntheticStrip (number);

    int size = 0;

    if (const auto* data = ImageRegistry::getData (number, size))
        return juce::ImageFileFormat::loadFrom (data, (size_t) size);

    return {};
}

juce::Image PictureStore::decodeNow (int number, juce::int64 key)
{
    auto image = decode (number, mode.synthetic);

    if (image.isValid())
    {
        ++decodeCounts[number];
        juce::ImageCache::addImageToCache (image, key);
    }

    return image;
}

juce::Image PictureStore::fetch (int number, juce::Component* repaintWhenReady)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto key = cacheKey (number);

    if (key == 0)
        return {};

    auto cached = juce::ImageCache::getFromHashCode (key);

    if (cached.isValid())
        return cached;

    // A job for this key is already queued or decoding, so only the repaint target is added, once.
    if (auto pending = waiting.find (key); pending != waiting.end())
    {
        if (repaintWhenReady != nullptr)
            pending->second.addIfNotAlreadyThere (repaintWhenReady);

        return {};
    }

    if (mode.synchronous || ! isHeavy (number))
        return decodeNow (number, key);

    // The waiting entry is made even without a repaint target, so later fetches and isPending see
    // the job.
    auto& targets = waiting[key];

    if (repaintWhenReady != nullptr)
        targets.add (repaintWhenReady);

    {
        const juce::ScopedLock sl (queueLock);
        queue.push_back ({ number, key, generation, mode.synthetic, this });
    }

    // The worker starts on the first heavy fetch, and notify wakes it from its wait.
    if (! isThreadRunning())
        startThread();

    notify();
    return {};
}

bool PictureStore::isPending (int number) const
{
    return waiting.count (cacheKey (number)) != 0;
}

void PictureStore::run()
{
    while (! threadShouldExit())
    {
        std::optional<Job> job;

        {
            const juce::ScopedLock sl (queueLock);

            if (! queue.empty())
            {
                job = queue.front();
                queue.pop_front();
            }
        }

        if (! job)
        {
            wait (-1);
            continue;
        }

        // Decoding runs outside the lock so fetch can queue meanwhile; the result reaches the
        // message thread through the posted call and is dropped there if the store is gone.
        auto image = decode (job->number, job->synthetic);

        juce::MessageManager::callAsync ([done = *job, image]
                                         {
                                             if (auto* store = done.store.get())
                                                 store->arrived (done, image);
                                         });
    }
}

void PictureStore::arrived (const Job& job, const juce::Image& image)
{
    // Results queued before the last setMode carry an older generation and are ignored.
    if (job.generation != generation)
        return;

    auto pending = waiting.find (job.key);

    if (pending == waiting.end())
        return;

    auto targets = std::move (pending->second);
    waiting.erase (pending);

    // A failed decode still clears the pending entry and repaints, so the next fetch tries again.
    if (image.isValid())
    {
        ++decodeCounts[job.number];

        if (! juce::ImageCache::getFromHashCode (job.key).isValid())
            juce::ImageCache::addImageToCache (image, job.key);
    }

    for (auto& target : targets)
        if (auto* component = target.getComponent())
            component->repaint();
}

void PictureStore::setMode (Mode newMode)
{
    JUCE_ASSERT_MESSAGE_THREAD

    {
        const juce::ScopedLock sl (queueLock);
        queue.clear();
    }

    mode = newMode;
    ++generation;
    waiting.clear();
    decodeCounts.clear();
}

int PictureStore::getDecodeCount (int number) const
{
    auto found = decodeCounts.find (number);
    return found != decodeCounts.end() ? found->second : 0;
}

int PictureStore::getTotalDecodeCount() const
{
    int total = 0;

    for (auto& [number, count] : decodeCounts)
        total += count;

    return total;
}
