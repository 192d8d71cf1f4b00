#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <optional>
#include <map>

/** The decoded embedded pictures of the whole process, one image per picture,
    shared by every holder of every plug-in instance through the framework's
    image cache. Holders reach it through FilmStrip; only the test seam talks
    to it directly. It lives until the framework shuts down, so closing an
    editor never waits for a decode under way.

    A picture is decoded when a holder first asks for it. Light pictures decode
    at once on the message thread; heavy strips (a knob strip decodes to tens of
    megabytes and takes a noticeable fraction of a second) decode on a worker
    of the store's own, in the order they were first asked for, so the window
    appears at once and each control is repainted when its picture arrives.
*/
class PictureStore : private juce::Thread,
                     private juce::DeletedAtShutdown
{
public:
    JUCE_DECLARE_SINGLETON (PictureStore, false)

    /** The decoded picture, or an invalid image when no picture has the number
        or while a heavy picture is on its way; `repaintWhenReady` (held safely)
        is repainted when it arrives. Message thread only. */
    juce::Image fetch (int number, juce::Component* repaintWhenReady);

    /** True while a heavy picture that was asked for has not yet arrived. */
    bool isPending (int number) const;

    /** Pictures above this many pixels decode on the worker. */
    static constexpr int heavyPixelCount = 2000000;
    static bool isHeavy (int number);

    /** Frees every decoded picture that no holder keeps any more. */
    static void releaseUnused();

    /** How pictures are made: the embedded PNGs (default) or synthetic strips of
        one solid colour per frame; heavy ones on the worker (default) or at
        once. Changing the mode forgets pending work and the decode counts. */
    struct Mode
    {
        bool synthetic = false;
        bool synchronous = false;
    };

    void setMode (Mode);
    int getDecodeCount (int number) const;
    int getTotalDecodeCount() const;
    bool hasPendingDecodes() const { return ! waiting.empty(); }

private:
    PictureStore();
    ~PictureStore() override;

    struct Job
    {
        int number;
        juce::int64 key;
        int generation;
        bool synthetic;
        juce::WeakReference<PictureStore> store;
    };

    juce::int64 cacheKey (int number) const;
    static juce::Image decode (int number, bool synthetic);
    juce::Image decodeNow (int number, juce::int64 key);
    void arrived (const Job&, const juce::Image&);
    void run() override;

    Mode mode;
    int generation = 0;
    std::map<juce::int64, juce::Array<juce::Component::SafePointer<juce::Component>>> waiting;
    std::map<int, int> decodeCounts;

    juce::CriticalSection queueLock;
    std::deque<Job> queue;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PictureStore)
    JUCE_DECLARE_NON_COPYABLE (PictureStore)
};
