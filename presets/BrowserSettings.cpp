#include "presets/BrowserSettings.h"

#include "platform/FileOperations.h"
#include "platform/Locations.h"
#include "platform/UntrustedFile.h"
#include "presets/BrowserSettingsFile.h"
#include "presets/PresetFormat.h"

namespace BrowserSettings
{
    namespace
    {
        // The framework's own reading of the file is trusted only with bytes the
        // untrusted-input reader has just accepted; an empty regular file holds
        // nothing to lose, while anything else that is there and does not read
        // (a FIFO too, which the framework would wait on for ever) may still
        // hold a user's favourites.
        bool mayBeReadByFramework (const juce::File& file)
        {
            switch (BrowserSettingsFile::read (file))
            {
                case BrowserSettingsFile::State::missing:
                case BrowserSettingsFile::State::readable:
                    return true;
                case BrowserSettingsFile::State::unreadable:
                    break;
            }

            return platform::isRegularFile (file) && file.getSize() == 0;
        }
    }

    juce::PropertiesFile::Options options (bool mayWrite)
    {
        juce::PropertiesFile::Options result;
        result.applicationName = Globals::PluginFolderName + "_Presets";
        result.filenameSuffix = "settings";
        result.folderName = "Brindlewick";
        result.osxLibrarySubFolder = "Application Support";
        result.commonToAllUsers = false;
        result.ignoreCaseOfKeyNames = false;
        result.doNotSave = ! mayWrite;
        result.millisecondsBeforeSaving = 200;
        result.storageFormat = juce::PropertiesFile::storeAsXML;
        result.processLock = nullptr;
        return result;
    }

    std::unique_ptr<juce::PropertiesFile> open()
    {
        return open (platform::browserSettingsFile());
    }

    std::unique_ptr<juce::PropertiesFile> open (const juce::File& file)
    {
        if (mayBeReadByFramework (file))
            return std::make_unique<juce::PropertiesFile> (file, options (true));

        if (file.moveFileTo (unreadableCopyOf (file)) && ! platform::isOccupied (file))
            return std::make_unique<juce::PropertiesFile> (file, options (true));

        // Kept where it is, it is neither read nor ever written over.
        return std::make_unique<juce::PropertiesFile> (juce::File(), options (false));
    }

    std::shared_ptr<juce::PropertiesFile> openShared()
    {
        static std::weak_ptr<juce::PropertiesFile> shared;
        static juce::File sharedFile;

        const auto file = platform::browserSettingsFile();

        if (auto existing = shared.lock(); existing != nullptr && sharedFile == file)
            return existing;

        std::shared_ptr<juce::PropertiesFile> opened = open (file);
        shared = opened;
        sharedFile = file;
        return opened;
    }

    juce::File unreadableCopyOf (const juce::File& file)
    {
        return file.getSiblingFile (file.getFileNameWithoutExtension() + " (unreadable)" + file.getFileExtension())
            .getNonexistentSibling (true);
    }

    juce::StringArray readFavorites (const juce::PropertiesFile& settings)
    {
        auto lines = juce::StringArray::fromLines (settings.getValue (favoritesKey, {}));

        for (int i = lines.size(); --i >= 0;)
            if (lines[i].trim().isEmpty())
                lines.remove (i);

        lines.removeDuplicates (true);
        return lines;
    }

    void writeFavorites (juce::PropertiesFile& settings, const juce::StringArray& favorites)
    {
        settings.setValue (favoritesKey, favorites.joinIntoString ("\n"));
    }

    juce::StringArray changeFavorite (juce::PropertiesFile& settings, const juce::String& path, bool add)
    {
        auto favorites = readFavorites (settings);

        if (add && ! favorites.contains (path))
            favorites.add (path);
        else if (! add)
            favorites.removeString (path, true);

        writeFavorites (settings, favorites);
        return favorites;
    }
}
