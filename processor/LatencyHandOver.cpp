/*
 * Decides on each call whether the current thread may tell the host. The message thread or the
 * registered preparing thread tells it at once, and any other thread only sets pending. The tree
 * listener fires on the message thread, learns that thread's id again and calls pickUp, which
 * clears pending and tells the host once.
 */
#include "processor/LatencyHandOver.h"

LatencyHandOver::LatencyHandOver (juce::ValueTree& parameterTree, std::function<void()> tellHost)
    : tree (parameterTree),
      tell (std::move (tellHost))
{
    // The id is learnt before listening starts; if the object is built off the message thread, the
    // id stays null until the first property change arrives there.
    learnMessageThread();
    tree.addListener (this);
}

LatencyHandOver::~LatencyHandOver()
{
    tree.removeListener (this);
}

void LatencyHandOver::changed()
{
    if (! mayTellHostHere())
    {
        pending.store (true);
        return;
    }

    // Cleared before the settings are read: a change made meanwhile on
    // another thread marks it pending again.
    pending.store (false);
    tell();
}

void LatencyHandOver::startPreparing() noexcept
{
    preparingThread.store (juce::Thread::getCurrentThreadId());
}

void LatencyHandOver::finishPreparing() noexcept
{
    preparingThread.store (nullptr);
}

void LatencyHandOver::pickUp()
{
    // Clearing and reading in one step means two racing pickUps tell the host only once.
    if (pending.exchange (false))
        tell();
}

bool LatencyHandOver::mayTellHostHere() const noexcept
{
    const auto here = juce::Thread::getCurrentThreadId();

    if (here == messageThread.load())
        return true;

    const auto preparing = preparingThread.load();
    return preparing != nullptr && preparing == here;
}

void LatencyHandOver::learnMessageThread() noexcept
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        messageThread.store (juce::Thread::getCurrentThreadId());
}

void LatencyHandOver::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        learnMessageThread();
        pickUp();
    }
}
