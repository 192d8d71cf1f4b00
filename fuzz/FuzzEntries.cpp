#include "FuzzEntries.h"

#include "platform/DiskNames.h"
#include "platform/FileOperations.h"
#include "platform/FolderListing.h"
#include "platform/Trash.h"
#include "presets/BrowserSettings.h"
#include "presets/BrowserSettingsFile.h"
#include "presets/SettingsFileWriter.h"
#include "presets/StateEnvelope.h"
#include "presets/UntrustedXml.h"

#include <cctype>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzzentries
{
    namespace
    {
        // A folder of this process's own in the home folder for the entries
        // that act on files: the test's temporary home, or the one the fuzz
        // script gives the fuzzer.
        juce::File scratchFolder()
        {
            static const auto folder = [] {
                auto f = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                             .getChildFile ("fuzz-scratch-" + juce::String ((int) ::getpid()));
                f.createDirectory();
                return f;
            }();

            return folder;
        }

        // What the state writer makes of a tree: the framework's single-line
        // text with its header, in the envelope.
        juce::MemoryBlock envelopeOf (const juce::XmlElement& xml)
        {
            juce::MemoryBlock block;
            juce::MemoryOutputStream out (block, false);
            out.writeInt (0x21324356);
            out.writeInt (0);
            xml.writeTo (out, juce::XmlElement::TextFormat().singleLine());
            out.writeByte (0);
            out.flush();
            static_cast<juce::uint32*> (block.getData())[1] = juce::ByteOrder::swapIfBigEndian ((juce::uint32) block.getSize() - 9);
            return block;
        }

        bool survivesWriteBack (const juce::XmlElement& xml)
        {
            const auto written = envelopeOf (xml);
            auto again = StateEnvelope::parse (written.getData(), written.getSize());
            return again != nullptr && again->isEquivalentTo (&xml, false);
        }

        bool checkEnvelope (const void* data, size_t size)
        {
            auto xml = StateEnvelope::parse (data, size);
            return xml == nullptr || survivesWriteBack (*xml);
        }
    }

    bool stateBytes (const uint8_t* data, size_t size)
    {
        if (! checkEnvelope (data, size))
            return false;

        if (size + 9 > StateEnvelope::maxBytes)
            return true;

        juce::MemoryBlock wrapped (size + 9, true);
        const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) size + 1);
        const auto magic = juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x21324356);
        wrapped.copyFrom (&magic, 0, 4);
        wrapped.copyFrom (&length, 4, 4);

        if (size > 0)
            wrapped.copyFrom (data, 8, size);

        return checkEnvelope (wrapped.getData(), wrapped.getSize());
    }

    bool settingsBytes (const uint8_t* data, size_t size)
    {
        const auto settings = BrowserSettingsFile::parse (data, size);

        if (! settings.has_value())
            return true;

        // Written by the product's own writer, as the next star writes it, and
        // read again unchanged.
        const auto file = scratchFolder().getChildFile ("settings.xml");
        file.deleteFile();

        if (! file.replaceWithData (data, size))
            return false;

        const auto opened = BrowserSettings::open (file);
        const auto starred = BrowserSettings::changeFavorite (*opened, "/fuzz/Starred.R46Preset", true);

        juce::StringPairArray again (false);

        if (BrowserSettingsFile::read (file, &again) != BrowserSettingsFile::State::readable)
            return ! starred.contains ("/fuzz/Starred.R46Preset") && ! SettingsFileWriter::write (*settings).has_value();

        for (int i = 0; i < settings->size(); ++i)
        {
            const auto key = settings->getAllKeys()[i];

            if (key != BrowserSettings::favoritesKey && again.getValue (key, {}) != settings->getAllValues()[i])
                return false;
        }

        return BrowserSettings::readFavorites (*BrowserSettings::open (file)).contains ("/fuzz/Starred.R46Preset");
    }

    namespace
    {
        // Dropped from a file manager: the path escaped into a URI as file
        // managers send it, decoded by the framework's own steps (those its
        // X11 peer takes before any code of ours runs), then taken by its
        // bytes. The framework trims white space off the end of each path,
        // so what comes back may be a shorter prefix; nothing else changes.
        bool comesBackFromADrop (const std::string& path)
        {
            static const char* hex = "0123456789ABCDEF";
            juce::String uri ("file://");

            for (const auto c : path)
            {
                const auto byte = (unsigned char) c;

                if (std::isalnum (byte) || std::strchr ("-._~/", byte) != nullptr)
                    uri << juce::String::charToString ((juce::juce_wchar) byte);
                else
                    uri << "%" << juce::String::charToString ((juce::juce_wchar) hex[byte >> 4])
                        << juce::String::charToString ((juce::juce_wchar) hex[byte & 15]);
            }

            juce::StringArray files;
            files.add (juce::URL::removeEscapeChars (uri.replace ("+", "%2B").replace ("file://", juce::String(), true)));
            files.trim();
            files.removeEmptyStrings();

            if (files.size() != 1)
                return false;

            const auto back = platform::bytesOf (platform::textOfUncheckedString (files[0]));
            return back == path || (back.size() < path.size() && path.compare (0, back.size(), back) == 0);
        }
    }

    bool nameBytes (const uint8_t* data, size_t size)
    {
        // A name on disk holds no separator and no zero byte, and at most 255 bytes.
        std::string name;

        for (size_t i = 0; i < size && name.size() < 255; ++i)
            name += data[i] == '/' || data[i] == 0 ? '_' : (char) data[i];

        if (name.empty() || name == "." || name == "..")
            return true;

        const auto text = platform::textOfDiskBytes (name);
        const auto shown = platform::shown (text);

        if (platform::bytesOf (text) != name || platform::holdsStandIns (shown)
            || ! juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), std::numeric_limits<int>::max()))
            return false;

        const auto folder = scratchFolder().getChildFile ("names");
        platform::deletePermanently (folder);
        folder.createDirectory();

        const auto path = platform::pathBytesOf (folder) + "/" + name;
        const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);

        if (fd < 0)
            return true;

        ::close (fd);

        if (! comesBackFromADrop (path))
            return false;

        // Listed by its bytes.
        const auto listed = platform::listFolder (folder, folder);

        if (listed.files.size() != 1 || platform::bytesOf (listed.files[0].getFileName()) != name)
            return false;

        // Starred, and read back from the file the same.
        const auto file = listed.files[0];
        const auto settingsFile = scratchFolder().getChildFile ("names.settings");
        settingsFile.deleteFile();

        {
            const auto settings = BrowserSettings::open (settingsFile);
            BrowserSettings::changeFavorite (*settings, file.getFullPathName(), true);
        }

        if (BrowserSettings::readFavorites (*BrowserSettings::open (settingsFile)) != juce::StringArray (file.getFullPathName()))
            return false;

        // Trashed whole, its record naming the exact bytes.
        if (! platform::moveToTrash (folder, file))
            return false;

        struct stat info = {};
        const bool gone = ::lstat (path.c_str(), &info) != 0;
        platform::deletePermanently (platform::trashFolder());
        return gone;
    }
}
