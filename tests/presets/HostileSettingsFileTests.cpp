/*
 * Checks that a damaged, blocking or very large settings file for the preset browser leaves the
 * browser working. Each hostile state is reshaped into settings-file form. Opening it must give no
 * favourites and no pending save, and the bytes stay on disk: at the file's place if they read, or
 * under an (unreadable) name if not. A FIFO at the file's place must not block opening, and a good
 * file with thousands of favourites must write and read back intact.
 */
#include "support/BrowserTestSupport.h"
#include "support/HostileContents.h"
#include "support/StateTestSupport.h"

#include "presets/BrowserSettings.h"
#include "presets/BrowserSettingsFile.h"
#include "browser/MListBoxModel.h"

#include <sys/stat.h>

using namespace browsertest;

namespace
{
    // The damage of each hostile state, in a settings file's own form: the
    // text out of its envelope, under the settings file's root. A lying
    // length field is damage of the envelope alone.
    std::vector<hostile::Content> hostileSettings()
    {
        std::vector<hostile::Content> table;

        for (auto& content : hostile::contents())
        {
            // Cases named for a size field are skipped, since a lying length field damages only
            // the envelope and has no settings-file form.
            if (juce::String (content.name).containsIgnoreCase ("size field"))
                continue;

            // Contents of eight bytes or fewer have nothing past the header this code strips, so
            // they are kept whole.
            if (content.bytes.getSize() <= 8)
            {
                table.push_back (std::move (content));
                continue;
            }

            auto text = std::string (static_cast<const char*> (content.bytes.getData()) + 8, content.bytes.getSize() - 8);

            while (! text.empty() && text.back() == '\0')
                text.pop_back();

            // Renames each R46 to PROPERTIES; stepping on by 10, the length of PROPERTIES, keeps
            // the search from finding the text just put in, so <R46/> becomes <PROPERTIES/>.
            for (size_t at = 0; (at = text.find ("R46", at)) != std::string::npos; at += 10)
                text.replace (at, 3, "PROPERTIES");

            table.push_back ({ content.name, juce::MemoryBlock (text.data(), text.size()) });
        }

        return table;
    }
}

TEST (HostileSettingsFile, TheBrowserOpensWithNoFavouritesAndKeepsTheBytesUntilAStar)
{
    const auto folder = freshFolder ("settings-hostile");
    const auto file = folder.getChildFile ("R46 Tarnwell_Presets.settings");
    const auto aside = folder.getChildFile ("R46 Tarnwell_Presets (unreadable).settings");

    for (const auto& content : hostileSettings())
    {
        hostile::Watchdog watchdog (20, content.name);
        folder.deleteRecursively();
        folder.createDirectory();
        ASSERT_TRUE (file.replaceWithData (content.bytes.getData(), content.bytes.getSize()));

        const auto settings = BrowserSettings::open (file);
        MListBoxModel model;
        model.settings = settings.get();
        model.loadFavoritesFromSettings();
        EXPECT_TRUE (model.favorites.isEmpty()) << content.name;
        // Opening must not mark the settings dirty, so nothing is written back before the user
        // stars a preset.
        EXPECT_FALSE (settings->needsToBeSaved()) << content.name;

        // Nothing is written at the file's place before the user stars a
        // preset. A file that cannot be read is kept aside; an empty one, or
        // one that reads (a long value is no damage in a settings file), stays.
        const auto readable = content.bytes.isEmpty()
                              || BrowserSettingsFile::parse (content.bytes.getData(), content.bytes.getSize()).has_value();
        // Readable bytes must stay at the file's path; unreadable bytes must be found unchanged in
        // the aside file.
        EXPECT_EQ (statetest::fileBytes (readable ? file : aside), content.bytes) << content.name;

        if (! readable)
        {
            EXPECT_FALSE (file.exists()) << content.name;
        }
    }
}

TEST (HostileSettingsFile, AFifoInThePlaceOfTheSettingsFileIsNeverOpened)
{
    const auto folder = freshFolder ("settings-fifo");
    const auto file = folder.getChildFile ("R46 Tarnwell_Presets.settings");
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0644), 0);

    // Opening a FIFO for reading blocks until a writer appears, so a reader that opened it would
    // hang here under the watchdog.
    hostile::Watchdog watchdog (20, "settings file that is a FIFO");
    const auto settings = BrowserSettings::open (file);
    MListBoxModel model;
    model.settings = settings.get();
    model.loadFavoritesFromSettings();
    EXPECT_TRUE (model.favorites.isEmpty());
}

TEST (HostileSettingsFile, AGoodFileStillReads)
{
    const auto folder = freshFolder ("settings-good");
    const auto file = folder.getChildFile ("R46 Tarnwell_Presets.settings");
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                       "  <VALUE name=\"favoritePresets\" val=\"/p/A.R46Preset&#10;/p/B &amp; C.R46Preset\"/>\n"
                                       "</PROPERTIES>\n"));

    const auto settings = BrowserSettings::open (file);
    EXPECT_EQ (BrowserSettings::readFavorites (*settings), juce::StringArray ({ "/p/A.R46Preset", "/p/B & C.R46Preset" }));

    // Thousands of favourites make one long value.
    juce::StringArray many;

    for (int i = 0; i < 3000; ++i)
        many.add ("/home/someone/.local/share/Brindlewick/R46 Tarnwell/Presets/Library/Preset " + juce::String (i) + ".R46Preset");

    // 3000 paths of about 88 characters each, roughly 264000 in all, make a single value well over
    // the 200000 bytes checked below.
    ASSERT_TRUE (BrowserSettings::change (*settings, [&many] (juce::PropertiesFile& s) { BrowserSettings::writeFavorites (s, many); }));
    EXPECT_GT (file.getSize(), 200000);
    EXPECT_EQ (BrowserSettings::readFavorites (*BrowserSettings::open (file)), many);
}
