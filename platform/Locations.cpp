#include "platform/Locations.h"

namespace platform
{
    namespace
    {
        const char* const makerName = "Brindlewick";
        const char* const pluginFolderName = "R46 Tarnwell";
    }

    juce::File sharedDocumentsFolder()
    {
#if JUCE_MAC
        return juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory);
#else
        const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});

        if (xdg.isNotEmpty() && juce::File::isAbsolutePath (xdg))
            return juce::File (xdg);

        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
#endif
    }

    juce::File applicationSupportFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    }

    juce::File makerFolder()
    {
        return sharedDocumentsFolder().getChildFile (makerName);
    }

    juce::File presetsFolder()
    {
        return makerFolder().getChildFile (pluginFolderName).getChildFile ("Presets");
    }

    juce::File userGuidesFolder()
    {
        return makerFolder().getChildFile (pluginFolderName).getChildFile ("User Guides");
    }

    juce::File browserSettingsFile()
    {
        return applicationSupportFolder()
            .getChildFile (makerName)
            .getChildFile (juce::String (pluginFolderName) + "_Presets.settings");
    }
}
