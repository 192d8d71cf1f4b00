#include "presets/BrowserSettings.h"

#include "platform/FileStamp.h"
#include "platform/Locations.h"
#include "presets/PresetFormat.h"

#include <map>

namespace BrowserSettings
{
    namespace
    {
        // An empty file holds nothing to lose; anything else that failed to
        // load may still hold a user's favourites.
        bool holdsSomething (const juce::File& file)
        {
            return file.existsAsFile() && file.getSize() > 0;
        }

        // A peer that holds the lock longer is hung; the change is refused
        // rather than the window frozen.
        constexpr int lockTimeoutMs = 2000;

        // What each open settings object last read or wrote, by object.
        std::map<const juce::PropertiesFile*, platform::FileStamp>& stampsSeen()
        {
            static std::map<const juce::PropertiesFile*, platform::FileStamp> stamps;
            return stamps;
        }

        void rememberStamp (const juce::PropertiesFile& settings)
        {
            stampsSeen()[&settings] = platform::stampOf (settings.getFile());
        }

        // Values that vanished from the file vanish here too; a file that no
        // longer reads leaves the values as they were.
        bool reread (juce::PropertiesFile& settings)
        {
            const auto before = settings.getAllProperties();
            settings.getAllProperties().clear();

            if (settings.reload())
                return true;

            settings.getAllProperties() = before;
            return false;
        }

        const juce::String escapeMark { "%" };

        juce::String storedForm (const juce::String& path)
        {
            if (! path.containsAnyOf ("\r\n") && ! path.startsWith (escapeMark))
                return path;

            return escapeMark + path.replace ("%", "%25").replace ("\n", "%0A").replace ("\r", "%0D");
        }

        juce::String pathOf (const juce::String& line)
        {
            if (! line.startsWith (escapeMark))
                return line;

            juce::String path;

            for (int i = escapeMark.length(); i < line.length(); ++i)
            {
                const auto code = line.substring (i + 1, i + 3);

                if (line[i] == '%' && (code == "25" || code == "0A" || code == "0D"))
                {
                    path << (code == "25" ? "%" : (code == "0A" ? "\n" : "\r"));
                    i += 2;
                }
                else
                {
                    path << juce::String::charToString (line[i]);
                }
            }

            return path;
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

    juce::InterProcessLock& processLockFor (const juce::File& file)
    {
        static std::map<juce::String, std::unique_ptr<juce::InterProcessLock>> locks;
        auto& lock = locks[file.getFullPathName()];

        // The framework keeps the lock file in the system's temporary folder
        // under this name: one per settings file, so separate homes never wait
        // for each other.
        if (lock == nullptr)
            lock = std::make_unique<juce::InterProcessLock> (
                "R46Tarnwell-settings-" + juce::String::toHexString (file.getFullPathName().hashCode64()));

        return *lock;
    }

    std::unique_ptr<juce::PropertiesFile> open (const juce::File& file)
    {
        const auto withLock = [&file] (bool mayWrite) {
            auto o = options (mayWrite);
            o.processLock = &processLockFor (file);
            return o;
        };

        auto settings = std::make_unique<juce::PropertiesFile> (file, withLock (true));

        if (! settings->isValidFile() && holdsSomething (file) && ! file.moveFileTo (unreadableCopyOf (file)))
            settings = std::make_unique<juce::PropertiesFile> (file, withLock (false));

        rememberStamp (*settings);
        return settings;
    }

    bool change (juce::PropertiesFile& settings, const std::function<void (juce::PropertiesFile&)>& apply)
    {
        auto& lock = processLockFor (settings.getFile());

        if (! lock.enter (lockTimeoutMs))
            return false;

        const juce::ScopedLock guard (settings.getLock());
        bool written = false;

        if (reread (settings))
        {
            apply (settings);
            written = ! settings.needsToBeSaved() || settings.save();
        }

        rememberStamp (settings);
        lock.exit();
        return written;
    }

    bool rereadIfChanged (juce::PropertiesFile& settings)
    {
        const auto now = platform::stampOf (settings.getFile());
        auto& seen = stampsSeen()[&settings];

        if (now == seen)
            return false;

        const juce::ScopedLock guard (settings.getLock());
        seen = now;
        return reread (settings);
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
        {
            if (lines[i].trim().isEmpty())
                lines.remove (i);
            else
                lines.set (i, pathOf (lines[i]));
        }

        lines.removeDuplicates (true);
        return lines;
    }

    void writeFavorites (juce::PropertiesFile& settings, const juce::StringArray& favorites)
    {
        juce::StringArray lines;

        for (const auto& path : favorites)
            lines.add (storedForm (path));

        settings.setValue (favoritesKey, lines.joinIntoString ("\n"));
    }

    juce::StringArray changeFavorites (juce::PropertiesFile& settings, const std::function<void (juce::StringArray&)>& edit)
    {
        juce::StringArray favorites;

        const bool written = change (settings, [&] (juce::PropertiesFile& fresh) {
            favorites = readFavorites (fresh);
            const auto before = favorites;
            edit (favorites);

            if (favorites != before)
                writeFavorites (fresh, favorites);
        });

        return written ? favorites : readFavorites (settings);
    }

    juce::StringArray changeFavorite (juce::PropertiesFile& settings, const juce::String& path, bool add)
    {
        return changeFavorites (settings, [&] (juce::StringArray& favorites) {
            if (add && ! favorites.contains (path))
                favorites.add (path);
            else if (! add)
                favorites.removeString (path, true);
        });
    }
}
