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

    /** Runs every tick that has come due by `nowMs` (on the millisecond counter). */
    void advanceTo (double nowMs);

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
    };

    std::vector<Tick> ticks;
    std::unique_ptr<juce::VBlankAttachment> refreshes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorClock)
};
