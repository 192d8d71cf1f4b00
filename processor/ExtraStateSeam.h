#pragma once

#include "processor/ExtraState.h"

/** What only tests read of the modified-mark protocol: whether the grace
    period or the watch runs, and the mark the state holds. */
class ExtraStateSeam
{
public:
    static bool isInGracePeriod (const ExtraState& state) { return state.grace.isTimerRunning(); }
    static bool isWatchRunning (const ExtraState& state) { return state.watchRunning.load(); }
    static bool storedModifiedMark (const ExtraState& state) { return state.storedModifiedMark(); }

private:
    ExtraStateSeam() = delete;
};
