#include "editor/EditorClock.h"

// Refreshes stop without notice when the window leaves the desktop while the
// editor lives on: borrowed timers must not stop with them.
class EditorClock::StallWatch : public juce::Timer
{
public:
    explicit StallWatch (EditorClock& c) : clock (c) {}

    void timerCallback() override
    {
        if (! clock.refreshedSinceWatch)
            clock.handBack();

        clock.refreshedSinceWatch = false;
    }

private:
    EditorClock& clock;
};

EditorClock::EditorClock() = default;

EditorClock::~EditorClock()
{
    stallWatch.reset();
    refreshes.reset();
    handBack();
}

void EditorClock::runOnRefreshesOf (juce::Component& shownOn)
{
    refreshes = std::make_unique<juce::VBlankAttachment> (&shownOn, [this]
    {
        refreshedSinceWatch = true;
        advanceTo (juce::Time::getMillisecondCounterHiRes());
    });

    stallWatch = std::make_unique<StallWatch> (*this);
    stallWatch->startTimer (stallMilliseconds);
}

void EditorClock::add (juce::MultiTimer& target, int timerID, int periodMs)
{
    jassert (periodMs > 0);
    target.stopTimer (timerID);
    ticks.push_back ({ &target, timerID, periodMs });
}

void EditorClock::borrow (juce::MultiTimer& target, int timerID)
{
    Tick tick { &target, timerID, 0 };
    tick.borrowed = true;
    ticks.push_back (tick);
}

void EditorClock::handBack()
{
    for (auto& tick : ticks)
    {
        if (tick.borrowed && tick.held)
        {
            tick.held = false;
            tick.target->startTimer (tick.timerID, tick.periodMs);
        }
    }
}

void EditorClock::advanceTo (double nowMs)
{
    for (size_t i = 0; i < ticks.size(); ++i)
    {
        if (ticks[i].borrowed)
        {
            takeIfRunningOnItsOwn (ticks[i]);

            if (! ticks[i].held)
                continue;
        }

        runDue (i, nowMs);
    }
}

void EditorClock::takeIfRunningOnItsOwn (Tick& tick)
{
    // Running on its own: not yet taken, handed back, or restarted by its owner.
    if (! tick.target->isTimerRunning (tick.timerID))
        return;

    const auto periodMs = tick.target->getTimerInterval (tick.timerID);
    tick.target->stopTimer (tick.timerID);

    if (periodMs <= 0)
        return;

    tick.periodMs = periodMs;
    tick.held = true;
    tick.dueMs = -1.0;
}

void EditorClock::runDue (size_t i, double nowMs)
{
    // Ticks that start in one refresh are due together from it on, so
    // periods that meet (30 and 60 ms, say) run in the same refresh.
    if (ticks[i].dueMs < 0.0)
    {
        ticks[i].dueMs = nowMs + ticks[i].periodMs;
        return;
    }

    if (nowMs - ticks[i].dueMs >= longestCatchUp * ticks[i].periodMs)
        ticks[i].dueMs = nowMs;

    // By index, not by reference: a tick may add ticks.
    while (ticks[i].dueMs <= nowMs)
    {
        ticks[i].dueMs += ticks[i].periodMs;
        ticks[i].target->timerCallback (ticks[i].timerID);
    }
}
