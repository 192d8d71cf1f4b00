/*
 * Runs queued tasks one at a time on a single background thread, which the first task starts. Each
 * task gets a shouldStop that turns true once the thread is told to exit.
 */
#include "presets/PresetOptionWorker.h"

PresetOptionWorker::PresetOptionWorker() : juce::Thread ("Preset option writer") {}

PresetOptionWorker::~PresetOptionWorker()
{
    {
        const juce::ScopedLock sl (lock);
        // Queued tasks are dropped first, so only the one already running has to finish within
        // stopThread's wait.
        jobs.clear();
    }

    stopThread (10000);
}

void PresetOptionWorker::write (Job job, Done done)
{
    perform ([job = std::move (job), done = std::move (done)] (const std::function<bool()>& shouldStop) {
        const auto outcome = GlobalOption::writeIntoTree (job.folder, job.valueText, job.id, job.treeName, job.initialText, shouldStop);

        // The result is posted only while the worker is not stopping.
        if (done != nullptr && ! shouldStop())
            juce::MessageManager::callAsync ([done, outcome] { done (outcome); });
    });
}

void PresetOptionWorker::perform (Task task)
{
    {
        const juce::ScopedLock sl (lock);
        jobs.push_back (std::move (task));
    }

    // The thread starts with the first job and then waits for further ones.
    if (! isThreadRunning())
        startThread();

    notify();
}

void PresetOptionWorker::run()
{
    while (! threadShouldExit())
    {
        Task next;

        {
            const juce::ScopedLock sl (lock);
            working = ! jobs.empty();

            if (working)
            {
                next = std::move (jobs.front());
                jobs.pop_front();
            }
        }

        if (next == nullptr)
        {
            wait (-1);
            continue;
        }

        next ([this] { return threadShouldExit(); });
    }
}
