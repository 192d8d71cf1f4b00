#pragma once

#include "presets/PresetOptionWorker.h"

/** What only tests ask of the worker: whether a job is waiting or running,
    so that they wait for the files rather than for the clock. */
class PresetOptionWorkerSeam
{
public:
    static bool isBusy (const PresetOptionWorker& worker)
    {
        const juce::ScopedLock sl (worker.lock);
        return worker.working || ! worker.jobs.empty();
    }

private:
    PresetOptionWorkerSeam() = delete;
};
