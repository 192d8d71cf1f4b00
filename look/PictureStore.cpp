#include "look/PictureStore.h"

#include "look/Resampler.h"
#include "platform/ReturnMemory.h"
#include "resources/ArtworkInventory.h"
#include "resources/BlockChanges.h"
#include "resources/ImageRegistry.h"
#include "resources/PixelCopy.h"

#include <set>
#include <utility>

JUCE_IMPLEMENT_SINGLETON (PictureStore)

namespace
{
    size_t bytesOf (const juce::Image& image)
    {
        return (size_t) image.getWidth() * (size_t) image.getHeight() * 4u;
    }

    juce::Image scaled (const juce::Image& frame, juce::Rectangle<int> size)
    {
        if (! frame.isValid() || frame.getBounds() == size)
            return frame;

        juce::Image result (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
        juce::Graphics g (result);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (frame, size.toFloat(), juce::RectanglePlacement::stretchToFit);
        return result;
    }
}

namespace
{
    // Makes an animation's frames until they are all made or nobody plays them.
    class AnimationJob : public juce::ThreadPoolJob
    {
    public:
        using MakeNext = std::function<bool (AnimationFrames&)>;

        AnimationJob (std::weak_ptr<AnimationFrames> framesToMake, MakeNext makeNextFrame)
            : juce::ThreadPoolJob ("animation frames"),
              frames (std::move (framesToMake)),
              makeNext (std::move (makeNextFrame))
        {
        }

        JobStatus runJob() override
        {
            while (! shouldExit())
            {
                const auto target = frames.lock();

                if (target == nullptr || ! makeNext (*target))
                    break;
            }

            return jobHasFinished;
        }

    private:
        std::weak_ptr<AnimationFrames> frames;
        MakeNext makeNext;
    };

    // A test's stand-in, or the allocator giving its freed pages back.
    void giveBack (const std::function<void()>& returner)
    {
        if (returner)
            returner();
        else
            platform::returnFreedMemory();
    }

    juce::Image argb (juce::Image image)
    {
        return image.isValid() && image.getFormat() != juce::Image::ARGB ? image.convertedToFormat (juce::Image::ARGB) : image;
    }

    // An animation stored as steps, followed at the art's size and scaled only
    // where a step reaches: the first frame is decoded and scaled whole, then
    // each step's blocks are decoded (one decode per frame, as a frame of its
    // own would be) and the step back to the first frame takes the pixels it
    // needs from that frame, so a cycle decodes every frame once.
    AnimationFrames::StepMaker followSteps (int number, juce::Rectangle<int> size, std::function<void()> countDecode)
    {
        using Tiles = std::vector<std::pair<juce::Rectangle<int>, juce::Image>>;

        return [number, size, countDecode, firstFrame = -1, art = juce::Image(), canvas = juce::Image(),
                resampler = std::shared_ptr<Resampler>(), backToFirst = Tiles()] (int frame, juce::RectangleList<int>& changed) mutable -> juce::Image {
            if (firstFrame < 0)
            {
                art = argb (ImageRegistry::decodeFrame (number, frame));
                const auto back = ImageRegistry::decodeStep (number, frame, false);

                if (! art.isValid() || ! back.valid)
                    return {};

                countDecode();
                firstFrame = frame;

                for (auto area : back.areas)
                {
                    juce::Image pixels (juce::Image::ARGB, area.getWidth(), area.getHeight(), false);
                    pixelcopy::copyArea (art, area, pixels, {});
                    backToFirst.emplace_back (area, pixels);
                }

                resampler = std::make_shared<Resampler> (art.getBounds(), size);
                canvas = resampler->resample (art);
                return canvas;
            }

            Tiles tiles;

            if (frame == firstFrame)
            {
                tiles = std::move (backToFirst);
            }
            else
            {
                const auto step = ImageRegistry::decodeStep (number, frame);

                if (! step.valid)
                    return {};

                countDecode();
                const auto pixels = argb (step.pixels);
                int top = 0;

                for (auto area : step.areas)
                {
                    tiles.emplace_back (area, pixels.getClippedImage ({ 0, top, area.getWidth(), area.getHeight() }));
                    top += area.getHeight();
                }
            }

            // The reach widened to whole blocks of the frame's 8-pixel grid,
            // then only the blocks that really change kept: the tiles copied
            // and repainted at rest are those a compare of whole frames finds.
            for (auto& [area, pixels] : tiles)
            {
                pixelcopy::copyArea (pixels, pixels.getBounds(), art, area.getPosition());
                const auto reach = resampler->reach (area);
                const auto left = reach.getX() / 8 * 8, top = reach.getY() / 8 * 8;
                changed.add (juce::Rectangle<int>::leftTopRightBottom (left, top, (reach.getRight() + 7) / 8 * 8, (reach.getBottom() + 7) / 8 * 8)
                                 .getIntersection (size));
            }

            changed.consolidate();
            juce::RectangleList<int> blocks;

            for (auto area : changed)
            {
                const auto before = canvas.getClippedImage (area).createCopy();
                resampler->resample (art, canvas, area);

                for (auto block : BlockChanges::compare (before, canvas.getClippedImage (area)))
                    blocks.add (block + area.getPosition());
            }

            changed.swapWith (blocks);
            return canvas;
        };
    }
}

PictureStore::~PictureStore()
{
    worker.removeAllJobs (true, 5000);
    frameWorker.removeAllJobs (true, 5000);
    cancelPendingUpdate();
    stopTimer();
    clearSingletonInstance();
}

int PictureStore::sourceOf (int number) const
{
    const auto* entry = artwork::ArtworkInventory::find (number);

    if (entry == nullptr)
        return 0;

    // Made frames belong to their own number, so they never share.
    return maker || entry->sameAs == 0 ? number : entry->sameAs;
}

juce::Image PictureStore::find (int number, int frame, juce::Rectangle<int> pixelSize)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto* entry = artwork::ArtworkInventory::find (number);

    if (entry == nullptr || frame < 0 || frame >= entry->frames)
        return {};

    if (pixelSize.isEmpty())
        pixelSize = { entry->width, entry->frameHeight() };

    const auto found = entries.find ({ sourceOf (number), frame, pixelSize.getWidth(), pixelSize.getHeight() });

    if (found == entries.end())
        return {};

    order.splice (order.begin(), order, found->second);
    return found->second->image;
}

juce::Image PictureStore::fetch (int number, int frame, juce::Rectangle<int> pixelSize)
{
    if (auto cached = find (number, frame, pixelSize); cached.isValid())
        return cached;

    const auto* entry = artwork::ArtworkInventory::find (number);

    if (entry == nullptr || frame < 0 || frame >= entry->frames)
        return {};

    const juce::Rectangle<int> artSize (entry->width, entry->frameHeight());

    if (pixelSize.isEmpty())
        pixelSize = artSize;

    const Key key { sourceOf (number), frame, pixelSize.getWidth(), pixelSize.getHeight() };
    auto image = takePrepared (key);

    if (! image.isValid())
        image = decode (number, frame, pixelSize);

    if (image.isValid())
        insert (key, image);
    else
        ++misses;

    return image;
}

juce::Image PictureStore::takePrepared (const Key& key)
{
    const std::lock_guard<std::mutex> lock (preparingLock);
    const auto found = preparing.find (key);

    if (found == preparing.end() || ! found->second.done)
        return {};

    // Its callers are still told, when the delivery comes.
    return std::exchange (found->second.made, {});
}

bool PictureStore::prepare (int number, int frame, juce::Rectangle<int> pixelSize, std::function<void()> whenReady)
{
    if (find (number, frame, pixelSize).isValid())
        return true;

    const auto* entry = artwork::ArtworkInventory::find (number);

    if (entry == nullptr || frame < 0 || frame >= entry->frames)
        return true; // nothing to make: the paint draws nothing either

    if (pixelSize.isEmpty())
        pixelSize = { entry->width, entry->frameHeight() };

    const Key key { sourceOf (number), frame, pixelSize.getWidth(), pixelSize.getHeight() };
    int round = 0;

    {
        const std::lock_guard<std::mutex> lock (preparingLock);
        const auto [it, isNew] = preparing.try_emplace (key);

        if (whenReady)
            it->second.whenReady.push_back (std::move (whenReady));

        if (! isNew)
            return false;

        round = preparingRound;
    }

    frameWorker.addJob ([this, key, number, frame, round, own = maker, size = pixelSize.withZeroOrigin()] {
        // A size the window has left while the frame waited is not made (a
        // drag passes through many); its callers are told all the same.
        bool wanted = true;

        {
            const std::lock_guard<std::mutex> lock (preparingLock);
            wanted = unwantedSizes.count (sizeOf (key)) == 0;
        }

        const auto made = wanted ? make (own, number, frame, size) : juce::Image();

        {
            const std::lock_guard<std::mutex> lock (preparingLock);
            const auto found = preparing.find (key);

            if (found == preparing.end() || round != preparingRound)
                return;

            found->second.made = made;
            found->second.done = true;
        }

        triggerAsyncUpdate();
    });

    return false;
}

void PictureStore::deliverPrepared()
{
    std::vector<std::pair<Key, Preparing>> arrived;

    {
        const std::lock_guard<std::mutex> lock (preparingLock);

        for (auto it = preparing.begin(); it != preparing.end();)
        {
            if (it->second.done)
            {
                arrived.emplace_back (it->first, std::move (it->second));
                it = preparing.erase (it);
            }
            else
            {
                ++it;
            }
        }
    }

    for (auto& [key, frame] : arrived)
    {
        // Nobody holds the picture any more: its frames are not wanted.
        if (! isHeld (std::get<0> (key)))
            continue;

        // A size nobody shows any more by now is not kept either.
        if (frame.made.isValid() && entries.find (key) == entries.end() && shownSizes.count (sizeOf (key)) > 0)
            insert (key, frame.made);

        // Told even when the art would not decode: their paint then shows that.
        for (auto& call : frame.whenReady)
            call();
    }
}

int PictureStore::preparingCount()
{
    const std::lock_guard<std::mutex> lock (preparingLock);
    return (int) preparing.size();
}

juce::Image PictureStore::decode (int number, int frame, juce::Rectangle<int> pixelSize)
{
    // A frame already held at the art's size scales without a second decode.
    if (! maker)
        if (const auto art = find (number, frame); art.isValid())
            return scaled (art, pixelSize);

    return make (maker, number, frame, pixelSize);
}

juce::Image PictureStore::make (const FrameMaker& own, int number, int frame, juce::Rectangle<int> pixelSize)
{
    if (own)
    {
        countDecode (number);
        return own (number, frame, pixelSize);
    }

    const auto art = ImageRegistry::decodeFrame (number, frame);

    if (! art.isValid())
        return {};

    countDecode (number);
    return scaled (art, pixelSize);
}

juce::Image PictureStore::makeNow (int number, int frame, juce::Rectangle<int> pixelSize)
{
    const auto* entry = artwork::ArtworkInventory::find (number);

    if (entry == nullptr || frame < 0 || frame >= entry->frames || pixelSize.isEmpty())
        return {};

    countDecode (number);
    const auto size = pixelSize.withZeroOrigin();

    if (maker)
        return maker (number, frame, size);

    // Scaled as the animation's own frames are, so that they replace it unseen.
    const auto art = argb (ImageRegistry::decodeFrame (number, frame));
    return art.isValid() ? Resampler (art.getBounds(), size).resample (art) : juce::Image();
}

void PictureStore::showing (int number, juce::Rectangle<int> pixelSize)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (pixelSize.isEmpty() || artwork::ArtworkInventory::find (number) == nullptr)
        return;

    const SizeKey key { sourceOf (number), pixelSize.getWidth(), pixelSize.getHeight() };
    ++shownSizes[key];
    retiredSizes.erase (key);

    const std::lock_guard<std::mutex> lock (preparingLock);
    unwantedSizes.erase (key);
}

void PictureStore::notShowing (int number, juce::Rectangle<int> pixelSize, bool sizeLeft)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (pixelSize.isEmpty() || artwork::ArtworkInventory::find (number) == nullptr)
        return;

    const SizeKey key { sourceOf (number), pixelSize.getWidth(), pixelSize.getHeight() };
    const auto found = shownSizes.find (key);

    if (found == shownSizes.end() || --found->second > 0)
        return;

    shownSizes.erase (found);

    if (! sizeLeft)
        return;

    retiredSizes[key] = juce::Time::getMillisecondCounter();

    {
        const std::lock_guard<std::mutex> lock (preparingLock);
        unwantedSizes.insert (key);
    }

    if (! isTimerRunning())
        startTimer (retireMilliseconds / 2);
}

void PictureStore::timerCallback()
{
    dropRetired();
}

void PictureStore::dropRetired()
{
    const auto now = juce::Time::getMillisecondCounter();
    std::set<SizeKey> due;

    for (auto it = retiredSizes.begin(); it != retiredSizes.end();)
    {
        if (now - it->second >= (juce::uint32) retireMilliseconds)
        {
            due.insert (it->first);
            it = retiredSizes.erase (it);
        }
        else
        {
            ++it;
        }
    }

    if (retiredSizes.empty())
        stopTimer();

    if (due.empty())
        return;

    bool dropped = false;

    for (auto it = order.begin(); it != order.end();)
    {
        if (due.count (sizeOf (it->key)) > 0)
        {
            it = erase (it);
            dropped = true;
        }
        else
        {
            ++it;
        }
    }

    if (dropped)
        returnFreedMemorySoon();
}

void PictureStore::countDecode (int number)
{
    if (number >= 0 && number < (int) decodeCounts.size())
        ++decodeCounts[(size_t) number];
}

std::shared_ptr<const AnimationFrames> PictureStore::animation (int number, int frameCount,
                                                                juce::Rectangle<int> pixelSize, int firstFrame)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto* entry = artwork::ArtworkInventory::find (number);

    if (entry == nullptr || pixelSize.isEmpty())
        return {};

    frameCount = juce::jlimit (1, entry->frames, frameCount > 0 ? frameCount : entry->frames);
    forgetFinishedAnimations();

    const AnimationKey key { sourceOf (number), frameCount, pixelSize.getWidth(), pixelSize.getHeight() };

    if (auto known = animations[key].lock())
        return known;

    auto frames = std::make_shared<AnimationFrames> (frameCount, pixelSize, firstFrame);
    animations[key] = frames;

    const auto size = pixelSize.withZeroOrigin();
    AnimationJob::MakeNext makeNext;

    if (! maker && ImageRegistry::hasSteps (number) && frameCount == entry->frames)
    {
        makeNext = [step = followSteps (number, size, [this, number] { countDecode (number); })] (AnimationFrames& made) {
            return made.makeNextStep (step);
        };
    }
    else
    {
        AnimationFrames::Maker make = [this, number, size, own = maker,
                                       resampler = std::make_shared<Resampler> (juce::Rectangle<int> (entry->width, entry->frameHeight()), size)] (int frame) -> juce::Image {
            countDecode (number);

            if (own)
                return own (number, frame, size);

            return resampler->resample (argb (ImageRegistry::decodeFrame (number, frame)));
        };

        makeNext = [make] (AnimationFrames& made) { return made.makeNext (make); };
    }

    worker.addJob (new AnimationJob (frames, std::move (makeNext)), true);
    return frames;
}

void PictureStore::forgetFinishedAnimations()
{
    for (auto it = animations.begin(); it != animations.end();)
        it = it->second.expired() ? animations.erase (it) : std::next (it);
}

int PictureStore::animationCount()
{
    forgetFinishedAnimations();
    return (int) animations.size();
}

size_t PictureStore::bytesInUse()
{
    auto total = bytes;

    for (auto& [key, weak] : animations)
        if (auto frames = weak.lock())
            total += frames->getBytes();

    return total;
}

void PictureStore::keepWithinBudget (const Entry* keep)
{
    // Oldest first, whatever their size: one budget for the whole process.
    for (auto it = order.end(); bytes > budget && it != order.begin();)
    {
        --it;

        if (&*it != keep)
            it = erase (it);
    }
}

void PictureStore::insert (const Key& key, const juce::Image& image)
{
    order.push_front ({ key, image });
    entries[key] = order.begin();
    bytes += bytesOf (image);

    // The frame just asked for stays even when it alone is over the budget.
    keepWithinBudget (&order.front());
}

std::list<PictureStore::Entry>::iterator PictureStore::erase (std::list<Entry>::iterator it)
{
    bytes -= bytesOf (it->image);
    entries.erase (it->key);
    return order.erase (it);
}

void PictureStore::dropFramesOf (int source)
{
    for (auto it = order.begin(); it != order.end();)
    {
        const auto next = std::next (it);

        if (std::get<0> (it->key) == source)
            erase (it);

        it = next;
    }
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

    if (--held->second > 0)
        return;

    holds.erase (held);
    const auto source = sourceOf (number);

    if (isHeld (source))
        return;

    dropFramesOf (source);

    // The last editor closing gives its memory back before the host goes on;
    // a switch inside a live editor batches its releases into one.
    if (holds.empty())
    {
        cancelPendingUpdate();
        deliverPrepared();
        giveBack (memoryReturner);
    }
    else
    {
        memoryToReturn = true;
        triggerAsyncUpdate();
    }
}

bool PictureStore::isHeld (int source) const
{
    for (auto& [number, count] : holds)
        if (sourceOf (number) == source)
            return true;

    return false;
}

int PictureStore::framesOf (int number) const
{
    const auto source = sourceOf (number);
    int count = 0;

    for (auto& entry : order)
        if (std::get<0> (entry.key) == source)
            ++count;

    return count;
}

void PictureStore::setBudget (size_t newBudget)
{
    budget = newBudget;
    keepWithinBudget (nullptr);
}

void PictureStore::releaseUnused()
{
    JUCE_ASSERT_MESSAGE_THREAD

    for (auto it = order.begin(); it != order.end();)
    {
        const auto next = std::next (it);

        if (! isHeld (std::get<0> (it->key)))
            erase (it);

        it = next;
    }

    memoryToReturn = true;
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
    if (returnQueued.exchange (true))
        return;

    frameWorker.addJob ([this, returner = memoryReturner] {
        returnQueued = false;
        giveBack (returner);
    });
}

void PictureStore::setMemoryReturner (std::function<void()> returner)
{
    JUCE_ASSERT_MESSAGE_THREAD
    memoryReturner = std::move (returner);
}

void PictureStore::setFrameMaker (FrameMaker newMaker)
{
    JUCE_ASSERT_MESSAGE_THREAD

    maker = std::move (newMaker);

    {
        const std::lock_guard<std::mutex> lock (preparingLock);
        preparing.clear();
        unwantedSizes.clear();
        ++preparingRound;
    }

    order.clear();
    entries.clear();
    animations.clear();
    bytes = 0;
    shownSizes.clear();
    retiredSizes.clear();
    stopTimer();

    for (auto& count : decodeCounts)
        count = 0;
}

int PictureStore::getDecodeCount (int number) const
{
    return number >= 0 && number < (int) decodeCounts.size() ? decodeCounts[(size_t) number].load() : 0;
}

int PictureStore::getTotalDecodeCount() const
{
    int total = 0;

    for (auto& count : decodeCounts)
        total += count.load();

    return total;
}
