#include "platform/Locations.h"
#include "presets/StandaloneSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The Standalone application's entry point, compiled into the Standalone
// alone: the framework's application reads its settings file as it opens the
// window, so the file is made safe for it before anything else runs.

extern juce::JUCEApplicationBase* juce_CreateApplication();

int main (int argc, char* argv[])
{
    StandaloneSettings::prepare (platform::standaloneSettingsFile());

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
