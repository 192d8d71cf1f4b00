/*
 * Reaches PictureStore's private members as its friend. Tests can swap the frame maker or memory
 * returner, change the budget, and read counters. setFrameMaker resets everything made by the
 * previous maker.
 */
#include "look/PictureStoreSeam.h"

#include "look/PictureStore.h"

#include <utility>

void PictureStoreSeam::setFrameMaker (FrameMaker::Substitute substitute)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto& store = *PictureStore::getInstance();
    store.maker = FrameMaker (std::move (substitute));
    // Advancing the prepared round first means jobs already queued with a copy of the old maker
    // fill nothing. The timer can stop because cleared sizes leave nothing retiring.
    store.workers.forgetPrepared();
    store.cache.clear();
    store.workers.forgetAnimations();
    store.sizes.clear();
    store.returnWhenSettled = false;
    store.stopTimer();
}

void PictureStoreSeam::setMemoryReturner (std::function<void()> returner)
{
    JUCE_ASSERT_MESSAGE_THREAD
    PictureStore::getInstance()->memoryReturner = std::move (returner);
}

void PictureStoreSeam::setBudget (size_t budget)
{
    PictureStore::getInstance()->cache.setBudget (budget);
}

size_t PictureStoreSeam::getBudget()
{
    return PictureStore::getInstance()->cache.getBudget();
}

int PictureStoreSeam::decodes (int number)
{
    return PictureStore::getInstance()->maker.decodesOf (number);
}

int PictureStoreSeam::totalDecodes()
{
    return PictureStore::getInstance()->maker.totalDecodes();
}

int PictureStoreSeam::misses()
{
    return PictureStore::getInstance()->misses;
}

int PictureStoreSeam::frameCount()
{
    return PictureStore::getInstance()->cache.size();
}

int PictureStoreSeam::preparingCount()
{
    return PictureStore::getInstance()->workers.preparingCount();
}

int PictureStoreSeam::animationCount()
{
    return PictureStore::getInstance()->workers.animationCount();
}
