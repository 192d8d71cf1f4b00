#include "editor/EditorClock.h"

void EditorClock::runOnRefreshesOf (juce::Component& shownOn)
{
    refreshes = std::make_unique<juce::VBlankAttachment> (&shownOn, [this] {
        advanceTo (juce::Time::getMillisecondCounterHiRes());
    });
}

void EditorClock::add (juce::MultiTimer& target, int timerID, int periodMs)
{
    jassert (periodMs > 0);
    target.stopTimer (timerID);
    ticks.push_back ({ &target, timerID, periodMs, {} });
}

void EditorClock::advanceTo (double nowMs)
{
    for (size_t i = 0; i < ticks.size(); ++i)
        runDue (i, nowMs);
}

void EditorClock::runDue (size_t i, double nowMs)
{
    // Ticks that start in one refresh are due together from it on, so
    // periods that meet (30 and 60 ms, say) run in the same refresh.
    if (! ticks[i].due.isStarted())
    {
        ticks[i].due.start (nowMs, ticks[i].periodMs);
        return;
    }

    // By index, not by reference: a tick may add ticks.
    while (ticks[i].due.takeRun (nowMs))
        ticks[i].target->timerCallback (ticks[i].timerID);
}
