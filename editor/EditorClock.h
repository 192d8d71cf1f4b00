#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** Runs the editor's periodic ticks (meters, lamps, the stars, the panel's
    checks) from the refreshes of the window they are shown in.

    The window system already wakes the process for every refresh of an open
    window. Timers of their own, with periods of 30, 40, 60 and 100 ms that
    drift apart, woke it a few hundred times a second more; riding on the
    refresh, the ticks cost no wake-up of their own, and what they repaint is
    drawn in the same refresh.

    Each tick keeps its own period: a refresh runs every tick that has come due
    since the last one, so a period that is not a whole number of refreshes
    still runs at its own rate on average, and the ballistics computed per tick
    keep their speed. After a long stall the ticks start afresh rather than
    catching up in a burst.

    Timers that belong to others and must keep running whether or not a window
    shows (the processor's meter decay and drift) are only borrowed: they run
    from the refreshes while the window has them, and go back to timers of their
    own when the window goes away or the clock ends.
*/
class EditorClock
{
public:
    EditorClock();
    ~EditorClock();

    /** From now on, ticks come from the refreshes of the window `shownOn` is in. */
    void runOnRefreshesOf (juce::Component& shownOn);

    /** Takes `timerID` of `target` over from the target's own timer, and calls
        its timerCallback every `periodMs` from the refreshes. */
    void add (juce::MultiTimer& target, int timerID, int periodMs);

    /** Runs `timerID` of `target`, a timer its owner keeps running, from the
        refreshes, and hands it back to a timer of its own, with its period,
        whenever the refreshes stop (the window left the desktop) and when this
        clock ends. Taken at the next refresh while it runs on its own, and so
        again after its owner restarts it, with the new period; a timer its owner
        has not started is left alone. Its owner may restart it from any thread,
        but stops it only once no clock has it. */
    void borrow (juce::MultiTimer& target, int timerID);

    /** Gives every borrowed timer back to a timer of its own. */
    void handBack();

    /** Runs every tick that has come due by `nowMs` (on the millisecond counter). */
    void advanceTo (double nowMs);

    /** Borrowed timers go back to their own when no refresh came for this long. */
    static constexpr int stallMilliseconds = 250;

    /** Ticks this many periods late or more are not caught up but started afresh. */
    static constexpr int longestCatchUp = 4;

private:
    struct Tick
    {
        juce::MultiTimer* target;
        int timerID;
        int periodMs;
        // Below zero until the first refresh after the tick was added.
        double dueMs = -1.0;
        bool borrowed = false;
        // A borrowed timer runs here only while held; otherwise it is on its own.
        bool held = false;
    };

    void takeIfRunningOnItsOwn (Tick&);
    void runDue (size_t index, double nowMs);

    class StallWatch;

    std::vector<Tick> ticks;
    std::unique_ptr<juce::VBlankAttachment> refreshes;
    std::unique_ptr<StallWatch> stallWatch;
    bool refreshedSinceWatch = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorClock)
};
