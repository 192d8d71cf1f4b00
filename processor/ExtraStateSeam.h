#pragma once

#include "processor/ExtraState.h"

/** What only tests read of the state: whether the grace period or the
    watch runs, the mark the state holds, and the stored window height (the
    editor sizes itself by the width). */
class ExtraStateSeam
{
public:
    static bool isInGracePeriod (const ExtraState& state) { return state.grace.isTimerRunning(); }
    static bool isWatchRunning (const ExtraState& state) { return state.watchRunning.load(); }
    static bool storedModifiedMark (const ExtraState& state) { return state.storedModifiedMark(); }
    static juce::var windowHeight (const ExtraState& state);

private:
    ExtraStateSeam() = delete;
};
