#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace benchhome
{
    /** Points HOME and the XDG folders at a new folder under the temporary
        folder, so a benchmark's processor writes its presets and settings
        there and never into the user's own. */
    inline juce::File useOwnHome (const char* name)
    {
        const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getNonexistentChildFile (name, "", false);
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        return home;
    }
}
