#pragma once

#include <juce_events/juce_events.h>

#include "presets/GlobalOption.h"

#include <deque>
#include <functional>

/** Writes into the preset files of a folder tree away from the message thread
    (an option for every preset, the start-up upkeep of the top-level presets):
    a large preset library takes a while, and neither the host nor the window
    may wait for it. Jobs run one after the other in the order given, so two
    never write the same file at once and the last choice is the one the files
    keep. */
class PresetOptionWorker : private juce::Thread
{
public:
    PresetOptionWorker();

    /** Abandons waiting jobs and stops after the file in hand. */
    ~PresetOptionWorker() override;

    struct Job
    {
        juce::File folder;
        juce::String valueText, id, treeName, initialText;
    };

    /** Called on the message thread once a job's files are done. */
    using Done = std::function<void (GlobalOption::Outcome)>;

    void write (Job, Done);

    /** Any other work on the files, asked between files whether to stop. */
    using Task = std::function<void (const std::function<bool()>& shouldStop)>;
    void perform (Task);

private:
    friend class PresetOptionWorkerSeam;

    void run() override;

    mutable juce::CriticalSection lock;
    std::deque<Task> jobs;
    bool working = false;

    JUCE_DECLARE_NON_COPYABLE (PresetOptionWorker)
};
