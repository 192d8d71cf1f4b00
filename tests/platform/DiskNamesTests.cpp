// Names on disk are bytes: what no UTF-8 decoder may take for text must still
// list, show, read, move, trash and delete by its exact bytes.

#include "support/BrowserTestSupport.h"
#include "support/NameBytes.h"

#include "platform/DiskNames.h"
#include "platform/FileOperations.h"
#include "platform/FileSnapshot.h"
#include "platform/FolderListing.h"
#include "platform/Trash.h"
#include "platform/UntrustedFile.h"

using namespace browsertest;
using namespace namebytes;

namespace
{
    struct HostileName
    {
        const char* what;
        std::string bytes;
        int standIns;
    };

    // Each kind of name the framework's own conversion cannot take, or takes
    // for something else, with the number of bytes that are no text.
    const std::vector<HostileName>& hostileNames()
    {
        static const std::vector<HostileName> names {
            { "overlong", repeated ("\xc1\xbf", 60), 120 },
            { "overlong zero", "a\xc0\x80z", 2 },
            { "lone continuation", "\x80", 1 },
            { "surrogate", "x\xed\xa0\x80", 3 },
            { "past U+10FFFF", "\xf4\x90\x80\x80", 4 },
            { "cut off", "kick\xe2\x82", 2 },
            { "a stand-in's own form", "\xef\x9e\x80", 3 },
            { "Latin-1", "caf\xe9", 1 },
            { "control characters", "a\x01\x1f\x7f"
                                    "b",
              0 },
            { "valid UTF-8", "Kl\xc3\xa4nge \xe2\x98\x85 \xf0\x9f\x8e\xb9", 0 },
            { "255 bytes", repeated ("\xc3\xa9", 122) + "\xe9" + ".R46Preset", 1 },
            { "255 bytes that are no text", "\x90" + repeated ("\x95", 254), 255 },
        };

        return names;
    }

    int countOf (const juce::String& text, juce::juce_wchar c)
    {
        int count = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
            count += p.getAndAdvance() == c ? 1 : 0;

        return count;
    }

    // The framework's own folder walks (the tests' clean-ups among them) must
    // never meet these names: each test takes them away itself, by bytes, and
    // keeps its Trash to itself.
    struct OwnTrash
    {
        explicit OwnTrash (const juce::File& root) : data (root.getChildFile ("data"))
        {
            if (const auto* value = std::getenv ("XDG_DATA_HOME"))
                before = value;

            ::setenv ("XDG_DATA_HOME", data.getFullPathName().toRawUTF8(), 1);
        }

        ~OwnTrash()
        {
            ::setenv ("XDG_DATA_HOME", before.c_str(), 1);
            platform::deletePermanently (data);
        }

        const juce::File data;
        std::string before;
    };
}

TEST (DiskNames, EveryNameComesBackByteForByteAndShowsAStandInPerByteThatIsNoText)
{
    for (const auto& name : hostileNames())
    {
        const auto text = platform::textOfDiskBytes (name.bytes);
        const auto shown = platform::shown (text);

        EXPECT_EQ (platform::bytesOf (text), name.bytes) << name.what;
        EXPECT_EQ (countOf (shown, 0xfffd), name.standIns) << name.what;
        EXPECT_EQ (platform::holdsStandIns (text), name.standIns > 0) << name.what;
        EXPECT_FALSE (platform::holdsStandIns (shown)) << name.what;

        // What reaches the framework is valid text, whatever the bytes were.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), std::numeric_limits<int>::max())) << name.what;
    }

    EXPECT_EQ (platform::textOfDiskBytes ("Bass \xc3\xa9"), juce::String (juce::CharPointer_UTF8 ("Bass \xc3\xa9")));
}

TEST (DiskNames, AFileOfAnyNameIsListedReadMovedTrashedAndDeletedByItsBytes)
{
    const auto root = freshFolder ("disk-names");
    const OwnTrash trash (root);

    for (const auto& name : hostileNames())
    {
        const auto folder = root.getChildFile (juce::String (name.what).replaceCharacter (' ', '-'));
        makeFileWithBytes (folder.getChildFile ("sub"), name.bytes, "content");

        // Listed by its bytes, and read through the name the listing gave.
        const auto listed = platform::listFolder (folder, folder.getChildFile ("sub")).files;
        ASSERT_EQ (listed.size(), 1) << name.what;
        const auto file = listed[0];
        EXPECT_EQ (platform::bytesOf (file.getFileName()), name.bytes) << name.what;

        juce::MemoryBlock content;
        EXPECT_TRUE (platform::readUntrustedFile (file, 100, content)) << name.what;
        EXPECT_EQ (content.toString(), "content") << name.what;
        EXPECT_TRUE (platform::isRegularFile (file)) << name.what;

        // Moved under the same bytes into another folder, and back.
        const auto moved = folder.getChildFile (file.getFileName());
        EXPECT_TRUE (platform::moveWithoutReplacing (folder, file, moved)) << name.what;
        EXPECT_TRUE (existsByBytes (folder, name.bytes)) << name.what;
        EXPECT_FALSE (existsByBytes (folder.getChildFile ("sub"), name.bytes)) << name.what;

        // Copied, then the copy deleted for good.
        const auto copy = folder.getChildFile ("sub").getChildFile (file.getFileName());
        EXPECT_TRUE (platform::copyWithoutReplacing (folder, moved, copy)) << name.what;
        EXPECT_TRUE (platform::deletePermanently (folder, copy).deleted) << name.what;
        EXPECT_FALSE (existsByBytes (folder.getChildFile ("sub"), name.bytes)) << name.what;

        // Trashed: the record names the exact bytes, %-escaped.
        EXPECT_TRUE (platform::moveToTrash (folder, moved)) << name.what;
        EXPECT_FALSE (existsByBytes (folder, name.bytes)) << name.what;
    }

    // Every record's Path holds the bytes as they were.
    const auto info = platform::trashFolder().getChildFile ("info");
    juce::StringArray paths;

    // The framework's own folder walk would meet the records' names.
    for (const auto& record : platform::listFolder (info).files)
    {
        juce::MemoryBlock text;
        EXPECT_TRUE (platform::readUntrustedFile (record, 4096, text));

        for (const auto& line : juce::StringArray::fromLines (text.toString()))
            if (line.startsWith ("Path="))
                paths.add (line.fromFirstOccurrenceOf ("Path=", false, false));
    }

    for (const auto& name : hostileNames())
    {
        juce::String escaped;

        for (const auto c : name.bytes)
        {
            const auto byte = (unsigned char) c;

            if (juce::CharacterFunctions::isLetterOrDigit ((char) byte) || juce::String ("-._~").containsChar (byte))
                escaped << (char) byte;
            else
                escaped << "%" << juce::String::toHexString ((int) byte).paddedLeft ('0', 2).toUpperCase();
        }

        EXPECT_TRUE (std::any_of (paths.begin(), paths.end(), [&] (const juce::String& p) { return p.endsWith ("/" + escaped); }))
            << name.what;
    }

    EXPECT_TRUE (platform::deletePermanently (root));
}

TEST (DiskNames, LeftoverTemporariesBesideBadNamesGoAndTheNamesStay)
{
    const auto root = freshFolder ("disk-names-leftovers");
    makeFileWithBytes (root, repeated ("\xc1\xbf", 60) + ".R46Preset", "a");
    makeFileWithBytes (root.getChildFile ("Sub"), "\x80.R46Preset", "b");
    makeFileWithBytes (root, ".~r46-0000abcd", "half");
    makeFileWithBytes (root.getChildFile ("Sub"), ".~r46-0000abce", "half");

    EXPECT_EQ (platform::removeLeftoverTemporaries (root, true), 1);
    EXPECT_TRUE (existsByBytes (root.getChildFile ("Sub"), ".~r46-0000abce"));
    EXPECT_EQ (platform::removeLeftoverTemporaries (root), 1);

    EXPECT_TRUE (existsByBytes (root, repeated ("\xc1\xbf", 60) + ".R46Preset"));
    EXPECT_TRUE (existsByBytes (root.getChildFile ("Sub"), "\x80.R46Preset"));
    EXPECT_TRUE (platform::deletePermanently (root));
}
