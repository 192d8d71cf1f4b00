#pragma once

#include "platform/FileDialog.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

/** The Standalone's "Save current state..." and "Load a saved state...": the
    plug-in's state written to, or read from, a file the user picks in our own
    file dialogs (the framework's would take the picked path, and every name
    its browser lists, for UTF-8 text). The file last picked is kept under
    "lastStateFile" in the Standalone's settings, as the framework keeps it. */
class StandaloneStateFiles
{
public:
    /** processor gives the plug-in now running (the Standalone makes a new
        one when its state is reset); settings may be null. */
    StandaloneStateFiles (std::function<juce::AudioProcessor*()> processor, juce::PropertySet* settings);

    void askUserToSaveState();
    void askUserToLoadState();

private:
    juce::File lastFile() const;
    void remember (const juce::File& chosen);

    std::function<juce::AudioProcessor*()> processor;
    juce::PropertySet* settings;
    std::unique_ptr<platform::FileDialog> dialog;
};
