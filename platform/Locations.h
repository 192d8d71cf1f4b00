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

    /** Where the user's own user guides live: <shared documents>/Brindlewick/R46 Tarnwell/User Guides */
    juce::File userGuidesFolder();

    /** Every folder the user guides are looked for in, first choice first. On
        Linux: the user's own (above), then the same folder under each of the
        XDG data folders ($XDG_DATA_DIRS, or /usr/local/share and /usr/share),
        where an installed package puts them. Elsewhere: the user's own. */
    juce::Array<juce::File> userGuidesFolders();

    /** The guide of that file name in the first of those folders that holds it
        as a file; when none does, the one in the user's own folder. */
    juce::File userGuideFile (const juce::String& fileName);

    /** The preset browser's settings file in the application-support folder. */
    juce::File browserSettingsFile();

    /** The Standalone application's own settings file, where the framework's
        application keeps it (~/.config/R46 Tarnwell.settings on Linux). */
    juce::File standaloneSettingsFile();
}
