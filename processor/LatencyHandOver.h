#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

/** Hands a new latency to the host from the message thread only.

    Telling the host makes the format wrappers post messages (a write to a
    pipe, allocations, locks), which the audio thread must never do; host
    automation reaches the routing on the audio thread, though. A change
    there only marks the latency as pending; the message thread picks it up
    when the parameter tree takes the new values (the tree's own periodic
    flush of host changes), and recomputes it from the settings as they then
    stand. The message thread and the thread that prepares the processor tell
    the host at once.
*/
class LatencyHandOver : private juce::ValueTree::Listener
{
public:
    /** tellHost recomputes the latency and hands it to the host; it runs on
        the message thread or the preparing thread only. */
    LatencyHandOver (juce::ValueTree& parameterTree, std::function<void()> tellHost);
    ~LatencyHandOver() override;

    /** The settings behind the latency changed. Any thread. */
    void changed();

    /** Marks the calling thread as the one preparing the processor, until
        the matching finishPreparing. */
    void startPreparing() noexcept;
    void finishPreparing() noexcept;

    /** Tells the host if a change is pending. Message thread. */
    void pickUp();

    bool isPending() const noexcept { return pending.load(); }

private:
    bool mayTellHostHere() const noexcept;
    void learnMessageThread() noexcept;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    juce::ValueTree& tree;
    std::function<void()> tell;
    std::atomic<bool> pending { false };
    std::atomic<juce::Thread::ThreadID> preparingThread { nullptr };

    // Asking the framework which thread is the message thread takes a mutex,
    // which the audio thread must not; the answer is learnt where asking is
    // harmless and compared without a lock.
    std::atomic<juce::Thread::ThreadID> messageThread { nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LatencyHandOver)
};
