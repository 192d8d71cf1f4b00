#include "presets/BrowserSettings.h"

#include "platform/DiskNames.h"
#include "platform/FileOperations.h"
#include "platform/FileStamp.h"
#include "platform/Locations.h"
#include "platform/UntrustedFile.h"
#include "presets/BrowserSettingsFile.h"
#include "presets/PresetFormat.h"
#include "presets/SettingsFileWriter.h"

#include <map>

namespace BrowserSettings
{
    namespace
    {
        // A peer that holds the lock longer is hung; the change is refused
        // rather than the window frozen.
        constexpr int lockTimeoutMs = 2000;

        // The settings objects only hold the values: the framework never reads
        // or writes the file (its reading has inputs it never returns from,
        // its writing parses every value again, and both wait on the lock
        // between processes without a time limit). Where each object's file
        // is, whether it may be written, and what it last read or wrote.
        struct Place
        {
            juce::File file;
            bool mayWrite = false;
            platform::FileStamp seen;
        };

        std::map<const juce::PropertiesFile*, Place>& places()
        {
            static std::map<const juce::PropertiesFile*, Place> all;
            return all;
        }

        Place& placeOf (const juce::PropertiesFile& settings)
        {
            return places()[&settings];
        }

        // Values that vanished from the file vanish here too; a file that no
        // longer reads leaves the values as they were.
        bool reread (juce::PropertiesFile& settings)
        {
            juce::StringPairArray values (false);
            const auto& file = placeOf (settings).file;

            // An empty file holds nothing: no values, as when there is none.
            if (BrowserSettingsFile::read (file, &values) == BrowserSettingsFile::State::unreadable
                && ! (platform::isRegularFile (file) && file.getSize() == 0))
                return false;

            settings.getAllProperties() = values;
            return true;
        }

        bool writeOut (juce::PropertiesFile& settings)
        {
            const auto& place = placeOf (settings);
            const auto bytes = SettingsFileWriter::write (settings.getAllProperties());

            if (! place.mayWrite || ! bytes.has_value() || ! place.file.getParentDirectory().createDirectory()
                || ! platform::writeFileSafely (place.file, *bytes, true))
                return false;

            settings.setNeedsToBeSaved (false);
            return true;
        }

        // A path is stored as it stands unless it holds what a line of the
        // list or the file cannot carry: a line break or other control
        // character, a byte that is no text, or a leading percent sign. Such
        // a path goes on a line that starts with a percent sign, each such
        // byte and every percent sign written as %XX: a build that knows no
        // escapes takes the line for a relative path and passes it by.
        const juce::String escapeMark { "%" };

        bool isStandIn (juce::juce_wchar c)
        {
            return c >= platform::firstStandIn && c <= platform::lastStandIn;
        }

        // Control characters, and the two characters no XML file may hold.
        bool needsEscape (juce::juce_wchar c)
        {
            return c < 0x20 || c == 0x7f || c == 0xfffe || c == 0xffff || isStandIn (c);
        }

        juce::String hexByte (int byte)
        {
            return "%" + juce::String::toHexString (byte).paddedLeft ('0', 2).toUpperCase();
        }

        juce::String storedForm (const juce::String& path)
        {
            bool plain = ! path.startsWith (escapeMark);

            for (auto p = path.getCharPointer(); plain && ! p.isEmpty();)
                plain = ! needsEscape (p.getAndAdvance());

            if (plain)
                return path;

            // Room for every byte escaped, made once: the framework's strings
            // grow by exactly what is appended, so a long path copied itself
            // once per character.
            juce::String line (escapeMark);
            line.preallocateBytes (path.getNumBytesAsUTF8() * 3 + 1);

            for (auto p = path.getCharPointer(); ! p.isEmpty();)
            {
                const auto c = p.getAndAdvance();

                if (c == '%' || needsEscape (c))
                    for (const auto byte : platform::bytesOf (juce::String::charToString (c)))
                        line << hexByte ((int) (unsigned char) byte);
                else
                    line << juce::String::charToString (c);
            }

            return line;
        }

        juce::String pathOf (const juce::String& line)
        {
            if (! line.startsWith (escapeMark))
                return line;

            std::string bytes;

            for (auto p = line.getCharPointer() + 1; ! p.isEmpty();)
            {
                const auto high = juce::CharacterFunctions::getHexDigitValue (p[1]);
                const auto low = high >= 0 ? juce::CharacterFunctions::getHexDigitValue (p[2]) : -1;

                if (*p == '%' && high >= 0 && low >= 0)
                {
                    bytes += (char) (high * 16 + low);
                    p += 3;
                    continue;
                }

                bytes += platform::bytesOf (juce::String::charToString (p.getAndAdvance()));
            }

            return platform::textOfDiskBytes (bytes);
        }

        // Paths name the same item only byte for byte where the file system
        // tells letter cases apart.
        bool ignoreCase()
        {
            return ! juce::File::areFileNamesCaseSensitive();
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
        // The object never touches a file itself: saving is ours alone.
        auto valuesOnly = options (false);
        valuesOnly.millisecondsBeforeSaving = -1;
        auto settings = std::make_unique<juce::PropertiesFile> (juce::File(), valuesOnly);

        auto& place = placeOf (*settings);
        place = {};
        place.file = file;

        juce::StringPairArray values (false);

        switch (BrowserSettingsFile::read (file, &values))
        {
            case BrowserSettingsFile::State::missing:
                place.mayWrite = true;
                break;

            case BrowserSettingsFile::State::readable:
                settings->getAllProperties() = values;
                place.mayWrite = true;
                break;

            case BrowserSettingsFile::State::unreadable:
                // An empty regular file holds nothing to lose; anything else
                // that does not read (a FIFO too) may still hold a user's
                // favourites: it is moved aside before anything is written,
                // and when it cannot be, nothing is ever written over it.
                place.mayWrite = (platform::isRegularFile (file) && file.getSize() == 0)
                                 || (file.moveFileTo (unreadableCopyOf (file)) && ! platform::isOccupied (file));
                break;
        }

        place.seen = platform::stampOf (file);
        return settings;
    }

    juce::File fileOf (const juce::PropertiesFile& settings)
    {
        return placeOf (settings).file;
    }

    bool change (juce::PropertiesFile& settings, const std::function<void (juce::PropertiesFile&)>& apply)
    {
        auto& place = placeOf (settings);

        if (! place.mayWrite)
            return false;

        auto& lock = processLockFor (place.file);

        if (! lock.enter (lockTimeoutMs))
            return false;

        const juce::ScopedLock guard (settings.getLock());
        bool written = false;

        if (reread (settings))
        {
            const auto before = settings.getAllProperties();
            apply (settings);
            written = settings.getAllProperties() == before || writeOut (settings);

            // What is not on disk is not kept either: the values stay what the file holds.
            if (! written)
                settings.getAllProperties() = before;
        }

        place.seen = platform::stampOf (place.file);
        lock.exit();
        return written;
    }

    bool rereadIfChanged (juce::PropertiesFile& settings)
    {
        auto& place = placeOf (settings);
        const auto now = platform::stampOf (place.file);

        if (now == place.seen)
            return false;

        const juce::ScopedLock guard (settings.getLock());
        place.seen = now;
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

        lines.removeDuplicates (ignoreCase());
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
            if (add && ! favorites.contains (path, ignoreCase()))
                favorites.add (path);
            else if (! add)
                favorites.removeString (path, ignoreCase());
        });
    }

    juce::String readLastStateFile (const juce::PropertiesFile& settings)
    {
        return pathOf (settings.getValue (lastStateFileKey, {}));
    }

    bool changeLastStateFile (juce::PropertiesFile& settings, const juce::String& path)
    {
        return change (settings, [&path] (juce::PropertiesFile& fresh) { fresh.setValue (lastStateFileKey, storedForm (path)); });
    }

    bool isFavorite (const juce::StringArray& favorites, const juce::String& path)
    {
        return favorites.contains (path, ignoreCase());
    }
}
