/*
 * Checks the browser's settings file and how MListBoxModel loads and stores favourites through it.
 * writeSettings builds a file in the framework's PropertiesFile XML layout, and storedFavorites
 * reads the raw value back from disk, so tests see what was written rather than what is held in
 * memory. Each test opens a file with BrowserSettings::open, points model.settings at it, loads
 * and then changes favourites; needsToBeSaved staying false after a change shows the write already
 * happened. Unreadable files are kept aside, empty ones simply replaced, and names containing line
 * breaks must survive a restart.
 */
#include "support/BrowserTestSupport.h"

#include <cstring>

#include "platform/Locations.h"
#include "presets/BrowserSettings.h"
#include "browser/MListBoxModel.h"

using namespace browsertest;

namespace
{
    // A settings file as the framework writes it, holding the favourites text.
    void writeSettings (const juce::File& file, const juce::String& favoritesText)
    {
        juce::XmlElement root ("PROPERTIES");
        auto* value = root.createNewChildElement ("VALUE");
        value->setAttribute ("name", BrowserSettings::favoritesKey);
        value->setAttribute ("val", favoritesText);
        // A second key, so loading is seen to pick out only the favourites key.
        auto* other = root.createNewChildElement ("VALUE");
        other->setAttribute ("name", BrowserSettings::lastStateFileKey);
        other->setAttribute ("val", "/home/u/Desktop/mine");
        ASSERT_TRUE (root.writeTo (file));
    }

    // The favourites text as it stands on disk; "<missing>" without the key.
    juce::String storedFavorites (const juce::File& file)
    {
        // parseXMLIfTagMatches gives nullptr for unparsable text or another root tag, and the two
        // sentinels keep such failures apart from a genuinely stored value.
        const auto xml = juce::parseXMLIfTagMatches (file, "PROPERTIES");

        if (xml == nullptr)
            return "<unparsable>";

        for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == BrowserSettings::favoritesKey)
                return value->getStringAttribute ("val");

        return "<missing>";
    }
}

TEST (BrowserSettings, OpensTheBrowserFileWithItsOptions)
{
    const auto settings = BrowserSettings::open();
    const auto options = BrowserSettings::options();

    const auto file = BrowserSettings::fileOf (*settings);
    EXPECT_EQ (file, platform::browserSettingsFile());
    EXPECT_EQ (file.getFileName(), "R46 Tarnwell_Presets.settings");
    EXPECT_EQ (file.getParentDirectory().getFileName(), "Brindlewick");
    // Changes are saved after a 200 ms delay, as XML, with no process lock.
    EXPECT_EQ (options.millisecondsBeforeSaving, 200);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_EQ (options.processLock, nullptr);
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
    EXPECT_FALSE (options.doNotSave);
    EXPECT_FALSE (settings->needsToBeSaved());

    // Keys keep their letter case.
    settings->setValue ("FavoritePresets", "x");
    // The key is set with different letter case, and since ignoreCaseOfKeyNames is false the real
    // favourites key stays absent.
    EXPECT_FALSE (settings->containsKey (BrowserSettings::favoritesKey));
}

TEST (BrowserSettings, LoadsFavouritesFromTheStoredText)
{
    // Blank and whitespace-only lines are dropped; \r\n, \r and \n all end a line; an exact repeat
    // is dropped, keeping the first, so the fifth entry, a repeat of the first, leaves four;
    // letter-case variants are kept.
    const struct
    {
        juce::String stored;
        juce::StringArray favorites;
    } cases[] = {
        { "", {} },
        { "/p/A.R46Preset", { "/p/A.R46Preset" } },
        { "/p/A.R46Preset\n\n   \n\t\n/p/B.R46Preset\n", { "/p/A.R46Preset", "/p/B.R46Preset" } },
        { "/p/A.R46Preset\r\n/p/B.R46Preset\r/p/C.R46Preset", { "/p/A.R46Preset", "/p/B.R46Preset", "/p/C.R46Preset" } },
        // Paths differing in letter case name different files here.
        { "/p/A.R46Preset\n/p/B.R46Preset\n/p/a.R46Preset\n/P/A.R46PRESET\n/p/A.R46Preset",
          { "/p/A.R46Preset", "/p/B.R46Preset", "/p/a.R46Preset", "/P/A.R46PRESET" } },
        { "/p/b.R46Preset\n/p/B.R46Preset", { "/p/b.R46Preset", "/p/B.R46Preset" } },
    };

    const auto folder = freshFolder ("settings-load");

    for (const auto& c : cases)
    {
        const auto file = settingsFileIn (folder);
        writeSettings (file, c.stored);
        const auto settings = BrowserSettings::open (file);

        MListBoxModel model;
        // A leftover entry, so the test shows loading replaces the list rather than appending to
        // it.
        model.favorites.add ("/left/over.R46Preset");
        model.settings = settings.get();
        model.loadFavoritesFromSettings();

        EXPECT_EQ (model.favorites, c.favorites) << c.stored;
        // Loading alone marks nothing for saving.
        EXPECT_FALSE (settings->needsToBeSaved());
    }
}

TEST (BrowserSettings, StoresFavouritesOneLineEachTheMomentTheyChange)
{
    const auto folder = freshFolder ("settings-store");
    const auto file = settingsFileIn (folder);
    const auto a = writeFile (folder, "A.R46Preset");
    const auto b = writeFile (folder, "B.R46Preset");

    const struct
    {
        juce::StringArray before;
        std::function<void (MListBoxModel&)> change;
        juce::String after;
    } cases[] = {
        { {}, [&] (MListBoxModel& m) { m.setFavorite (a); }, a.getFullPathName() },
        { {}, [&] (MListBoxModel& m) { m.setFavorite (a); m.setFavorite (b); m.setFavorite (a); }, a.getFullPathName() + "\n" + b.getFullPathName() },
        { { a.getFullPathName() }, [&] (MListBoxModel& m) { m.clearFavorite (a); }, "" },
        // Only the path itself: another letter case names another file here.
        { { a.getFullPathName().toUpperCase(), a.getFullPathName(), b.getFullPathName() },
          [&] (MListBoxModel& m) { m.clearFavorite (a); },
          a.getFullPathName().toUpperCase() + "\n" + b.getFullPathName() },
        // A favourite whose file has gone stays stored.
        { { "/gone/Old.R46Preset" }, [&] (MListBoxModel& m) { m.setFavoritesMode (true); m.setFavorite (b); }, "/gone/Old.R46Preset\n" + b.getFullPathName() },
    };

    for (const auto& c : cases)
    {
        // Removed before each case, so writeSettings starts from a fresh file.
        file.deleteFile();
        writeSettings (file, c.before.joinIntoString ("\n"));

        auto settings = BrowserSettings::open (file);
        MListBoxModel model;
        model.settings = settings.get();
        model.loadFavoritesFromSettings();
        c.change (model);

        // Read from disk, so every change must already be written without waiting for the save
        // delay.
        EXPECT_EQ (storedFavorites (file), c.after);
        EXPECT_FALSE (settings->needsToBeSaved());
    }
}

TEST (BrowserSettings, AnUnchangedListMarksNothingForWriting)
{
    const auto folder = freshFolder ("settings-unchanged");
    const auto file = settingsFileIn (folder);
    writeSettings (file, "/p/A.R46Preset");
    const auto before = file.loadFileAsString();

    {
        const auto settings = BrowserSettings::open (file);
        MListBoxModel model;
        model.settings = settings.get();
        model.loadFavoritesFromSettings();
        // Setting a path that is already a favourite leaves the list unchanged, so nothing is
        // written; 880 compares the whole file after the settings object is gone.
        model.setFavorite (juce::File ("/p/A.R46Preset"));
        EXPECT_FALSE (settings->needsToBeSaved());
    }

    EXPECT_EQ (file.loadFileAsString(), before);
}

TEST (BrowserSettings, AFileThatCannotBeReadIsKeptAsideNeverOverwritten)
{
    const auto folder = freshFolder ("settings-unreadable");
    const auto file = settingsFileIn (folder);

    juce::MemoryBlock binary;
    // 300 copies of 4 bytes: a 1200-byte binary file.
    for (int i = 0; i < 300; ++i)
        binary.append ("\x00\xff\x13\x80", 4);

    const auto bytes = [] (const char* text) { return juce::MemoryBlock (text, std::strlen (text)); };

    // A truncated XML file, plain text and binary bytes: each counts as unreadable.
    const juce::MemoryBlock contents[] = {
        bytes ("<PROPERTIES><VALUE name=\"favoritePresets\" val=\"/p/A"),
        bytes ("garbage that is not a settings file"),
        binary,
    };

    for (const auto& original : contents)
    {
        folder.deleteRecursively();
        folder.createDirectory();
        ASSERT_TRUE (file.replaceWithData (original.getData(), original.getSize()));

        {
            const auto settings = BrowserSettings::open (file);
            MListBoxModel model;
            model.settings = settings.get();
            model.loadFavoritesFromSettings();
            EXPECT_TRUE (model.favorites.isEmpty());

            model.setFavorite (juce::File ("/p/New.R46Preset"));
        }

        juce::MemoryBlock kept;
        const auto aside = folder.getChildFile ("R46 Tarnwell_Presets (unreadable).settings");
        // Kept aside under the " (unreadable)" name with its original bytes exactly, while the
        // main file now holds only the new favourite.
        ASSERT_TRUE (aside.loadFileAsData (kept));
        EXPECT_EQ (kept, original);
        EXPECT_EQ (storedFavorites (file), "/p/New.R46Preset");
    }

    // A second unreadable file does not replace the first one kept aside.
    ASSERT_TRUE (file.replaceWithText ("still garbage"));
    // Opening and closing the settings is enough to set the second unreadable file aside.
    BrowserSettings::open (file).reset();

    juce::StringArray keptTexts;
    // The binary file from the last loop pass is told apart by its size, since its bytes are not
    // text; finding both shows the second kept file did not replace the first.
    for (const auto& kept : folder.findChildFiles (juce::File::findFiles, false, "*(unreadable)*"))
        keptTexts.add (kept.getSize() == (juce::int64) binary.getSize() ? "binary" : kept.loadFileAsString());

    keptTexts.sort (false);
    EXPECT_EQ (keptTexts, juce::StringArray ("binary", "still garbage"));
}

TEST (BrowserSettings, AnEmptyFileIsSimplyReplaced)
{
    const auto folder = freshFolder ("settings-empty");
    const auto file = settingsFileIn (folder);
    ASSERT_TRUE (file.create());

    {
        const auto settings = BrowserSettings::open (file);
        EXPECT_TRUE (BrowserSettings::change (*settings, [] (juce::PropertiesFile& s) { BrowserSettings::writeFavorites (s, { "/p/A.R46Preset" }); }));
    }

    EXPECT_EQ (storedFavorites (file), "/p/A.R46Preset");
    // An empty file is not kept aside: the folder holds only the settings file itself.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST (BrowserSettings, FavouritesWithAnyNameSurviveARestartInAFormOlderBuildsStillRead)
{
    const auto folder = freshFolder ("settings-any-name");
    const auto file = settingsFileIn (folder);

    // 81 three-byte letters and "ab": 245 bytes, 255 with the extension.
    juce::String longest;
    for (int i = 0; i < 81; ++i)
        longest << utf8 ("\xe9\x9f\xb3");
    longest << "ab";
    ASSERT_EQ ((longest + ".R46Preset").getNumBytesAsUTF8(), 255u);

    // Line breaks, a carriage return, a backslash and percent signs are each named, as well as
    // non-ASCII letters and the longest name.
    const juce::String names[] = { "two\nlines", "cr\rand\r\nboth", "back\\slash", "%0A and 100%",
                                   utf8 ("\xe9\x9f\xb3\xe8\x89\xb2"), longest, "Plain" };
    juce::StringArray paths;

    for (const auto& name : names)
    {
        // Written in place: a temporary file beside it would need a longer name.
        const auto preset = folder.getChildFile (name + ".R46Preset");
        ASSERT_TRUE (preset.create().wasOk()) << name;
        paths.add (preset.getFullPathName());
    }

    {
        auto settings = BrowserSettings::open (file);
        MListBoxModel model;
        model.settings = settings.get();

        for (const auto& path : paths)
            model.setFavorite (juce::File (path));
    }

    // Reopened after the first settings object was destroyed, as a restart would do.
    auto settings = BrowserSettings::open (file);
    MListBoxModel model;
    model.settings = settings.get();
    model.loadFavoritesFromSettings();
    EXPECT_EQ (model.favorites, paths);
    model.setFavoritesMode (true);
    // Favourites mode lists every stored path as an existing preset file.
    EXPECT_EQ (model.presetFiles.size(), paths.size());

    // An older build reads every plain line as the path it is, and skips the
    // escaped ones as relative paths.
    juce::StringArray plain, escaped;

    for (const auto& line : juce::StringArray::fromTokens (storedFavorites (file), "\n", {}))
        (line.startsWith ("/") ? plain : escaped).add (line);

    // Of seven names, the two holding line breaks are stored escaped, so five remain plain lines
    // that match their paths exactly.
    EXPECT_EQ (plain.size(), 5);
    for (const auto& line : plain)
        EXPECT_TRUE (paths.contains (line)) << line;

    EXPECT_EQ (escaped.size(), 2);
    for (const auto& line : escaped)
        EXPECT_TRUE (line.startsWith ("%") && ! line.containsAnyOf ("\r\n")) << line;
}
