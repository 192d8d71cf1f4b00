// The browser's settings file and the Standalone's: what the framework's own
// XML code would hang or crash on never reaches it, every byte of a favourite
// comes back, and no process waits for good on another.

#include "support/BrowserTestSupport.h"
#include "support/MountedDisk.h"
#include "support/PeerProcess.h"

#include "platform/DiskNames.h"
#include "platform/Locations.h"
#include "presets/BrowserSettings.h"
#include "presets/BrowserSettingsFile.h"
#include "presets/SettingsFileWriter.h"
#include "presets/StandaloneSettings.h"

#include <sys/mount.h>
#include <sys/stat.h>

using namespace browsertest;
using testenv::PeerProcess;

namespace
{
    // Makes the parent folder first so fresh test folders can hold the file. The text is written
    // as UTF-8 with no header bytes, and the null line-ending argument leaves line breaks as
    // given.
    void writeText (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
    }

    // Values as escaped text that the framework's writer would parse again as
    // XML: one its parser never returns from, one that nests past its stack.
    const juce::String endlessValue { "&lt;a&gt;t&lt;?p?&gt;u&lt;/a&gt;" };

    // 200000 escaped opening tags followed by as many closing ones. This is one plain string until
    // something unescapes it and parses it again as XML.
    juce::String deepValue()
    {
        return juce::String::repeatedString ("&lt;a&gt;", 200000) + juce::String::repeatedString ("&lt;/a&gt;", 200000);
    }

    // Builds a file in the framework's XML properties layout that holds the given, already
    // escaped, value. It adds a lastStateFile entry so later checks can confirm that an unrelated
    // value survives.
    juce::String settingsWith (const juce::String& name, const juce::String& escapedValue)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"" + name + "\" val=\"" + escapedValue
               + "\"/>\n  <VALUE name=\"lastStateFile\" val=\"/home/u/Desktop/mine\"/>\n</PROPERTIES>\n";
    }

    // The StringPairArray is built with false, so key lookups are case-sensitive. EXPECT_EQ
    // records a failure but still returns whatever was read.
    juce::StringPairArray valuesIn (const juce::File& file)
    {
        juce::StringPairArray values (false);
        EXPECT_EQ (BrowserSettingsFile::read (file, &values), BrowserSettingsFile::State::readable);
        return values;
    }

    // This is the full gtest name of the disabled test below, which PeerProcess runs in a second
    // process.
    const juce::String peerTest { "SettingsFileSafety.DISABLED_StarsWhileAnotherProcessHoldsTheLock" };
}

// Nine paths are starred: a control byte, bytes that are not valid UTF-8, percent signs, line
// breaks and XML specials. Each must read back exactly, both from the open object and from a
// freshly opened file.
TEST (SettingsFileSafety, FavouritesOfAnyBytesComeBackExactlyAndOlderBuildsStillReadTheFile)
{
    const auto folder = freshFolder ("settings-bytes");
    const auto file = settingsFileIn (folder);
    const juce::StringArray paths {
        "/p/Plain.R46Preset",
        "/p/ctrl\x01"
        "a.R46Preset",
        platform::textOfDiskBytes (std::string ("/p/caf\xe9.R46Preset")),
        platform::textOfDiskBytes (std::string ("/p/") + std::string (60, '\xc1') + ".R46Preset"),
        "%/p/lead percent.R46Preset",
        "/p/100%25 sure.R46Preset",
        "/p/line\nbreak\r.R46Preset",
        "/p/tab\tand <xml> & \"quotes\" 'too'.R46Preset",
        juce::String (juce::CharPointer_UTF8 ("/p/Kl\xc3\xa4nge \xe2\x98\x85.R46Preset")),
    };

    {
        // The inner scope ends the first settings object before the file is opened again, so the
        // reread sees only what reached the file.
        const auto settings = BrowserSettings::open (file);

        for (const auto& path : paths)
            BrowserSettings::changeFavorite (*settings, path, true);

        EXPECT_EQ (BrowserSettings::readFavorites (*settings), paths);
    }

    EXPECT_EQ (BrowserSettings::readFavorites (*BrowserSettings::open (file)), paths);

    // The framework's reader, which older builds use, reads the same file;
    // lines it cannot know are escaped and start with a percent sign.
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    // All favourites are stored as one value, with one line per path.
    const auto lines = juce::StringArray::fromLines (xml->getChildByAttribute ("name", BrowserSettings::favoritesKey)->getStringAttribute ("val"));
    EXPECT_EQ (lines[0], paths[0]);
    EXPECT_EQ (lines[8], paths[8]);

    // Entries 1 to 4 and 6 cannot stand as plain lines, so each carries a leading "%". These are
    // the control byte, the two raw-byte paths, the leading percent and the line breaks. Because
    // entry 6 is escaped and stays on one line, index 8 still lines up with paths[8].
    for (const int i : { 1, 2, 3, 4, 6 })
        EXPECT_TRUE (lines[i].startsWith ("%")) << lines[i];

    // A percent sign counts as an escape only when it leads, so "100%25" is stored as it stands.
    EXPECT_EQ (lines[5], paths[5]);
}

// When file names are case-sensitive, "kick" and "Kick" are two separate favourites.
// changeFavorite returns the list after the change, so unstarring one leaves only the other.
TEST (SettingsFileSafety, PathsAreComparedExactlyWhereTheFileSystemTellsCasesApart)
{
    if (! juce::File::areFileNamesCaseSensitive())
        GTEST_SKIP() << "file names ignore case here";

    const auto file = settingsFileIn (freshFolder ("settings-case"));
    const auto settings = BrowserSettings::open (file);

    BrowserSettings::changeFavorite (*settings, "/p/kick.R46Preset", true);
    BrowserSettings::changeFavorite (*settings, "/p/Kick.R46Preset", true);
    EXPECT_EQ (BrowserSettings::changeFavorite (*settings, "/p/kick.R46Preset", false), juce::StringArray ("/p/Kick.R46Preset"));
    EXPECT_EQ (BrowserSettings::readFavorites (*BrowserSettings::open (file)), juce::StringArray ("/p/Kick.R46Preset"));
}

// Each hostile value is the only other entry apart from lastStateFile. After a star is added and
// saved, the note must read back unchanged, and lastStateFile must too.
TEST (SettingsFileSafety, AStarOverValuesTheFrameworksWriterWouldParseAgainIsStoredAndKeepsThemByteForByte)
{
    const auto folder = freshFolder ("settings-hostile-values");

    for (const auto& escaped : { endlessValue, deepValue() })
    {
        const auto file = settingsFileIn (folder);
        writeText (file, settingsWith ("note", escaped));
        const auto note = valuesIn (file)["note"];
        ASSERT_TRUE (note.isNotEmpty());

        const auto settings = BrowserSettings::open (file);
        EXPECT_EQ (BrowserSettings::changeFavorite (*settings, "/p/A.R46Preset", true), juce::StringArray ("/p/A.R46Preset"));
        // The save is forced here so the file holds the change before it is read back.
        settings->saveIfNeeded();

        const auto values = valuesIn (file);
        EXPECT_EQ (values["note"], note);
        EXPECT_EQ (values["lastStateFile"], "/home/u/Desktop/mine");
        EXPECT_EQ (BrowserSettings::readFavorites (*BrowserSettings::open (file)), juce::StringArray ("/p/A.R46Preset"));
    }
}

// SettingsFileWriter::write returns an empty optional when a value cannot be written so that it
// reads back the same. Tabs, line breaks and XML specials can be written.
TEST (SettingsFileSafety, TheWriterRefusesWhatItCannotWriteSoThatItReadsBackTheSame)
{
    juce::StringPairArray values (false);
    values.set ("ok", "a\tb\nc\rd <&>\"'");
    EXPECT_TRUE (SettingsFileWriter::write (values).has_value());

    // A control byte, a raw disk byte kept as text, and code point 0xfffe each make the write
    // fail.
    for (const auto& bad : { juce::String ("a\x01z"), platform::textOfDiskBytes (std::string ("\xe9")),
                             juce::String::charToString (0xfffe) })
    {
        auto withBad = values;
        withBad.set ("bad", bad);
        EXPECT_FALSE (SettingsFileWriter::write (withBad).has_value());
    }

    // Past the reader's size limit.
    auto huge = values;
    // maxBytes characters of 'x' reach the limit on their own, so with the markup and the other
    // entry the output is larger than the reader accepts.
    huge.set ("huge", juce::String::repeatedString ("x", (int) BrowserSettingsFile::maxBytes));
    EXPECT_FALSE (SettingsFileWriter::write (huge).has_value());
}

// Not a test of its own: the other process, which stars while the lock is held.
TEST (SettingsFileSafety, DISABLED_StarsWhileAnotherProcessHoldsTheLock)
{
    // An empty role means the test was run directly and not by PeerProcess. The role carries the
    // path to star.
    if (PeerProcess::role().isEmpty())
        GTEST_SKIP() << "started by a test only";

    const auto settings = BrowserSettings::open();

    // It gives up and says the change was not made: the list stays as stored.
    EXPECT_FALSE (BrowserSettings::change (*settings, [] (juce::PropertiesFile& s) { s.setValue ("x", "y"); }));
    // An empty list signals that the star was not stored.
    EXPECT_EQ (BrowserSettings::changeFavorite (*settings, PeerProcess::role(), true), juce::StringArray());
}

TEST (SettingsFileSafety, AProcessThatCannotTakeTheLockGivesUpAndChangesNothing)
{
    // The default browser settings file is deleted first, so any write by the peer would show as
    // the file existing afterwards.
    const auto file = platform::browserSettingsFile();
    file.deleteFile();
    auto& lock = BrowserSettings::processLockFor (file);
    // Entering with a timeout of 0 takes the lock at once or fails.
    ASSERT_TRUE (lock.enter (0));

    PeerProcess peer;
    ASSERT_TRUE (peer.start (peerTest, "/p/Wanted.R46Preset"));
    // The lock is released only after finishedWell returns, so the peer runs entirely while the
    // lock is held.
    const bool finished = peer.finishedWell();
    lock.exit();

    EXPECT_TRUE (finished) << peer.output;
    EXPECT_FALSE (file.exists());
}

// StandaloneSettings::prepare checks the file before the framework reads it. Anything the
// framework would hang or crash on is moved, unchanged, to the "(unreadable)" name. A file in the
// framework's own form is kept, and a missing file gives none.
TEST (SettingsFileSafety, TheStandalonesFileReachesTheFrameworkOnlyAsWeWroteItOrNotAtAll)
{
    const auto folder = freshFolder ("standalone-settings");
    const auto file = folder.getChildFile ("R46 Tarnwell.settings");
    const auto aside = folder.getChildFile ("R46 Tarnwell (unreadable).settings");

    const struct
    {
        const char* what;
        juce::String text;
        StandaloneSettings::Outcome outcome;
    } cases[] = {
        { "processing instruction in the text", "<PROPERTIES>a<?x?>b</PROPERTIES>", StandaloneSettings::Outcome::setAside },
        { "deep nesting", "<PROPERTIES>" + juce::String::repeatedString ("<a>", 300000) + juce::String::repeatedString ("</a>", 300000) + "</PROPERTIES>",
          StandaloneSettings::Outcome::setAside },
        { "a value the framework's writer never finishes", settingsWith ("note", endlessValue), StandaloneSettings::Outcome::setAside },
        { "a value nested past its stack", settingsWith ("note", deepValue()), StandaloneSettings::Outcome::setAside },
        { "not XML", "garbage", StandaloneSettings::Outcome::setAside },
        { "the framework's own form",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"audioSetup\">\n    <DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"a &amp; b\"/>\n  </VALUE>\n  <VALUE name=\"shouldMuteInput\" val=\"1\"/>\n</PROPERTIES>\n",
          StandaloneSettings::Outcome::kept },
    };

    for (const auto& c : cases)
    {
        file.deleteFile();
        aside.deleteFile();
        writeText (file, c.text);
        // before is read through our own reader, when it can read the file, so the kept case can
        // be compared with the framework's own reading.
        const auto before = BrowserSettingsFile::read (file) == BrowserSettingsFile::State::readable ? valuesIn (file) : juce::StringPairArray();

        EXPECT_EQ (StandaloneSettings::prepare (file), c.outcome) << c.what;

        if (c.outcome == StandaloneSettings::Outcome::setAside)
        {
            EXPECT_FALSE (file.exists()) << c.what;
            EXPECT_EQ (aside.loadFileAsString(), c.text) << c.what;
            // The file is gone, so there is nothing left for the framework to read.
            continue;
        }

        // The framework's own reading of what we wrote gives every value.
        juce::PropertiesFile::Options options;
        // doNotSave keeps the framework's object from writing the file back.
        options.doNotSave = true;
        juce::PropertiesFile framework (file, options);
        EXPECT_EQ (framework.getAllProperties(), before) << c.what;
    }

    file.deleteFile();
    EXPECT_EQ (StandaloneSettings::prepare (file), StandaloneSettings::Outcome::none);
}

TEST (SettingsFileSafety, AStandaloneFileThatCannotBeSetAsideIsNeverHandedToTheFramework)
{
    // The disk is mounted at the config folder, and the test is skipped where it cannot be
    // mounted.
    testenv::MountedDisk disk (freshFolder ("standalone-read-only").getChildFile ("config"));
    SKIP_UNLESS_MOUNTED (disk);
    const auto file = disk.point.getChildFile ("R46 Tarnwell.settings");
    // blockOf copies the text without its final zero byte.
    const auto blockOf = [] (const char* text) { return juce::MemoryBlock (text, std::strlen (text)); };

    // The framework's own binary form, which its reader takes before trying
    // XML: whatever it holds would reach the application untouched.
    juce::MemoryOutputStream binary;
    // This is the framework's binary form: the "PROP" tag, a count of 1, then one name and its
    // value.
    binary.write ("PROP", 4);
    binary.writeInt (1);
    binary.writeString ("shouldMuteInput");
    binary.writeString ("1");

    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
        juce::StringPairArray handedOver;
    } cases[] = {
        { "the framework's binary form", binary.getMemoryBlock(), {} },
        { "a processing instruction in the text", blockOf ("<PROPERTIES>a<?x?>b</PROPERTIES>"), {} },
        { "readable, in a form of its own", blockOf ("<PROPERTIES><VALUE name=\"a\" val=\"1\"/></PROPERTIES>"), [] {
             juce::StringPairArray values (false);
             values.set ("a", "1");
             return values;
         }() },
    };

    juce::PropertiesFile::Options options;
    // With a delay of 0, any save that is possible would happen at once.
    options.millisecondsBeforeSaving = 0;

    for (const auto& c : cases)
    {
        // The disk is remounted writable only to put the case's bytes in place, then made
        // read-only, so the file cannot be set aside.
        ASSERT_EQ (::mount ("tarnwell-test", disk.point.getFullPathName().toRawUTF8(), "tmpfs", MS_REMOUNT, nullptr), 0);
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize())) << c.what;
        ASSERT_EQ (::mount ("tarnwell-test", disk.point.getFullPathName().toRawUTF8(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);

        auto settings = StandaloneSettings::open (file, options);
        // The binary form and the bad XML are handed over as no values at all. Only the readable
        // XML reaches the settings.
        EXPECT_EQ (settings->getAllProperties(), c.handedOver) << c.what;

        // Changes live for the run and are never saved anywhere.
        settings->setValue ("shouldMuteInput", "0");
        EXPECT_FALSE (settings->saveIfNeeded()) << c.what;
        settings.reset();

        juce::MemoryBlock now;
        EXPECT_TRUE (file.loadFileAsData (now));
        EXPECT_EQ (now, c.bytes) << c.what;
        // One entry on the disk shows that no aside copy or temporary file was left behind.
        EXPECT_EQ (disk.point.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << c.what;
    }

    // On a disk that takes writes the settings are the file, as always.
    ASSERT_EQ (::mount ("tarnwell-test", disk.point.getFullPathName().toRawUTF8(), "tmpfs", MS_REMOUNT, nullptr), 0);
    file.deleteFile();
    // The first object is destroyed at the end of its statement. The second object reads the saved
    // value back from the file.
    StandaloneSettings::open (file, options)->setValue ("shouldMuteInput", "1");
    EXPECT_EQ (StandaloneSettings::open (file, options)->getValue ("shouldMuteInput"), "1");
}
