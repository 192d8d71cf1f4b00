#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/DueTime.h"

#include <vector>

/** Runs the editor's periodic ticks (meters, lamps, the stars, the panel's
    checks) from the refreshes of the window they are shown in, each at its
    own period, so that they cost no wake-up of their own. */
class EditorClock
{
public:
    EditorClock() = default;

    /** From now on, ticks come from the refreshes of the window `shownOn` is in. */
    void runOnRefreshesOf (juce::Component& shownOn);

    /** Takes `timerID` of `target` over from the target's own timer, and calls
        its timerCallback every `periodMs` from the refreshes. */
    void add (juce::MultiTimer& target, int timerID, int periodMs);

    /** Runs every tick that has come due by `nowMs` (on the millisecond counter). */
    void advanceTo (double nowMs);

private:
    struct Tick
    {
        juce::MultiTimer* target;
        int timerID;
        int periodMs;
        // Started by the first refresh after the tick was added.
        platform::DueTime<double> due;
    };

    void runDue (size_t index, double nowMs);

    std::vector<Tick> ticks;
    std::unique_ptr<juce::VBlankAttachment> refreshes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorClock)
};
