#pragma once

#include <juce_core/juce_core.h>

// Every folder the program reads or writes starts from one of these.
namespace platform
{
    /** The all-users shared documents folder. On Linux the framework's answer
        (/opt) is not writable by users, so the XDG data folder stands in. */
    juce::File sharedDocumentsFolder();

    /** The user's application-support folder (~/.config on Linux). */
    juce::File applicationSupportFolder();

    /** The maker's folder inside the shared documents folder. */
    juce::File makerFolder();

    /** Where the presets live: <shared documents>/Brindlewick/R46 Tarnwell/Presets */
    juce::File presetsFolder();

    /** Where the user guides live: <shared documents>/Brindlewick/R46 Tarnwell/User Guides */
    juce::File userGuidesFolder();

    /** The preset browser's settings file in the application-support folder. */
    juce::File browserSettingsFile();
}
