#pragma once

#include <juce_events/juce_events.h>

#include "presets/GlobalOption.h"

#include <deque>
#include <functional>

/** Writes an option into every preset file of a folder tree away from the
    message thread: a large preset library takes a while, and the window must
    stay usable meanwhile. Jobs run one after the other in the order given, so
    the last choice is the one the files keep. */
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

    /** True while a job is waiting or running. */
    bool isBusy() const;

private:
    void run() override;

    mutable juce::CriticalSection lock;
    std::deque<std::pair<Job, Done>> jobs;
    bool working = false;

    JUCE_DECLARE_NON_COPYABLE (PresetOptionWorker)
};
