#include "presets/PresetOptionWorker.h"

PresetOptionWorker::PresetOptionWorker() : juce::Thread ("Preset option writer") {}

PresetOptionWorker::~PresetOptionWorker()
{
    {
        const juce::ScopedLock sl (lock);
        jobs.clear();
    }

    stopThread (10000);
}

void PresetOptionWorker::write (Job job, Done done)
{
    {
        const juce::ScopedLock sl (lock);
        jobs.emplace_back (std::move (job), std::move (done));
    }

    // The thread starts with the first job and then waits for further ones.
    if (! isThreadRunning())
        startThread();

    notify();
}

bool PresetOptionWorker::isBusy() const
{
    const juce::ScopedLock sl (lock);
    return working || ! jobs.empty();
}

void PresetOptionWorker::run()
{
    while (! threadShouldExit())
    {
        std::pair<Job, Done> next;
        bool found = false;

        {
            const juce::ScopedLock sl (lock);
            found = ! jobs.empty();
            working = found;

            if (found)
            {
                next = std::move (jobs.front());
                jobs.pop_front();
            }
        }

        if (! found)
        {
            wait (-1);
            continue;
        }

        const auto& job = next.first;
        const auto outcome = GlobalOption::writeIntoTree (job.folder, job.valueText, job.id, job.treeName, job.initialText,
                                                          [this] { return threadShouldExit(); });

        if (next.second != nullptr && ! threadShouldExit())
            juce::MessageManager::callAsync ([done = std::move (next.second), outcome] { done (outcome); });
    }
}
