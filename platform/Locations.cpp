/*
 * Derives every folder and settings file from the shared documents folder or the
 * application-support folder, appending the maker's name and the plug-in's folder name held in two
 * constants. User guides are looked for in an ordered list of folders, and the lookup falls back
 * to the user's own folder.
 */
#include "platform/Locations.h"

#include "platform/UserFolders.h"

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
        // Off macOS, $XDG_DATA_HOME is used only when it holds an absolute path. Otherwise the
        // path is .local/share under the home folder.
        const auto xdg = environmentText ("XDG_DATA_HOME");

        if (xdg.isNotEmpty() && juce::File::isAbsolutePath (xdg))
            return juce::File (xdg);

        return homeFolder().getChildFile (".local/share");
#endif
    }

    juce::File applicationSupportFolder()
    {
#if JUCE_LINUX || JUCE_BSD
        return xdgUserFolder ("XDG_CONFIG_HOME", ".config");
#else
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
#endif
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

    juce::Array<juce::File> userGuidesFolders()
    {
        juce::Array<juce::File> folders { userGuidesFolder() };

#if ! JUCE_MAC
        auto dirs = environmentText ("XDG_DATA_DIRS");

        // An unset or empty variable takes the XDG convention's default list.
        if (dirs.isEmpty())
            dirs = "/usr/local/share:/usr/share";

        // Empty and relative entries are skipped, and addIfNotAlreadyThere drops a folder met
        // twice, so the user's own folder stays first.
        for (const auto& dir : juce::StringArray::fromTokens (dirs, ":", {}))
            if (dir.isNotEmpty() && juce::File::isAbsolutePath (dir))
                folders.addIfNotAlreadyThere (juce::File (dir).getChildFile (makerName).getChildFile (pluginFolderName).getChildFile ("User Guides"));
#endif

        return folders;
    }

    juce::File userGuideFile (const juce::String& fileName)
    {
        for (const auto& folder : userGuidesFolders())
            if (folder.getChildFile (fileName).existsAsFile())
                return folder.getChildFile (fileName);

        // Returned even when no file is there, so the result is never an empty path.
        return userGuidesFolder().getChildFile (fileName);
    }

    juce::File standaloneSettingsFile()
    {
#if JUCE_LINUX || JUCE_BSD
        // Built from ~/.config directly rather than from $XDG_CONFIG_HOME, matching the place the
        // header names.
        return homeFolder()
            .getChildFile (".config")
            .getChildFile (juce::String (pluginFolderName) + ".settings");
#else
        return applicationSupportFolder().getChildFile (juce::String (pluginFolderName) + ".settings");
#endif
    }

    juce::File browserSettingsFile()
    {
        return applicationSupportFolder()
            .getChildFile (makerName)
            .getChildFile (juce::String (pluginFolderName) + "_Presets.settings");
    }
}
