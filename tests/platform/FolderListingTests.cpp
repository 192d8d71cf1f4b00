/*
 * Tests platform::listFolder and listSubFolders against the framework's own listing. Entries are
 * split into files and folders by what a link leads to, with hidden entries included and a
 * dangling link counted as a file, and both lists must equal findChildFiles, order included. Names
 * that a path parser might treat specially must still give children whose paths match plain
 * "folder/name" parsing. SharedFolderRead scopes are checked with testenv::FolderReads, which
 * counts real reads of watched folders: inside a scope every listing of its folder comes from one
 * read, and once the scope ends the folder is read afresh.
 */
#include <gtest/gtest.h>

#include "platform/FolderListing.h"
#include "support/FolderReads.h"
#include "support/TestEnvironment.h"

TEST (FolderListing, EntriesCountAsWhatTheyLeadTo)
{
    const auto folder = juce::File (testenv::temporaryHome()).getChildFile ("listing-kinds");
    folder.deleteRecursively();
    folder.getChildFile ("Folder").createDirectory();
    folder.getChildFile ("Preset.R46Preset").replaceWithText ("x");
    folder.getChildFile (".hidden").replaceWithText ("x");
    folder.getChildFile (".HiddenFolder").createDirectory();
    // LinkToFolder leads to a folder and LinkToFile to a file; Gone does not exist, so Dangling
    // leads nowhere.
    folder.getChildFile ("Folder").createSymbolicLink (folder.getChildFile ("LinkToFolder"), true);
    folder.getChildFile ("Preset.R46Preset").createSymbolicLink (folder.getChildFile ("LinkToFile"), true);
    folder.getChildFile ("Gone").createSymbolicLink (folder.getChildFile ("Dangling"), true);

    const auto entries = platform::listFolder (folder);
    const auto names = [] (const juce::Array<juce::File>& files) {
        juce::StringArray result;

        for (const auto& file : files)
            result.add (file.getFileName());

        // A case-sensitive sort makes the comparison independent of the order the disk returns
        // entries in.
        result.sort (false);
        return result;
    };

    EXPECT_EQ (names (entries.folders), juce::StringArray (".HiddenFolder", "Folder", "LinkToFolder"));
    EXPECT_EQ (names (entries.files), juce::StringArray (".hidden", "Dangling", "LinkToFile", "Preset.R46Preset"));

    // The same as the framework's own listing, in the same order.
    EXPECT_EQ (entries.files, folder.findChildFiles (juce::File::findFiles, false, "*"));
    // Compared without sorting, so the order has to match the framework's as well.
    EXPECT_EQ (entries.folders, folder.findChildFiles (juce::File::findDirectories, false, "*"));
    EXPECT_EQ (platform::listSubFolders (folder), entries.folders);

    // A missing folder, a path to a plain file and a default File all list as empty, not as a
    // failure.
    for (const auto& nothing : { folder.getChildFile ("missing"), folder.getChildFile ("Preset.R46Preset"), juce::File() })
    {
        const auto none = platform::listFolder (nothing);
        EXPECT_TRUE (none.files.isEmpty() && none.folders.isEmpty()) << nothing.getFullPathName();
    }
}

TEST (FolderListing, ChildrenCarryThePathsTheFrameworkWouldGiveThem)
{
    const auto folder = juce::File (testenv::temporaryHome()).getChildFile ("listing-paths");
    folder.deleteRecursively();
    folder.createDirectory();

    // Leading and trailing dots, a leading tilde, a backslash, surrounding spaces and multi-byte
    // UTF-8 are the kinds of name a path parser might rewrite.
    const char* names[] = { ".x", "..x", "...", "a.", "~x", "back\\slash", " spaced ", "x..y", "-",
                            "\xe6\x97\xa5\xe6\x9c\xac", "\xf0\x9f\x98\x80.R46Preset" };

    // The folder's path and the name, parsed as the framework parses a path.
    // (Not getChildFile: it takes a name starting with "~" for a home folder.)
    const auto childOf = [&folder] (const juce::String& name) { return juce::File (folder.getFullPathName() + "/" + name); };

    for (auto* name : names)
        ASSERT_TRUE (childOf (juce::String::fromUTF8 (name)).replaceWithText ("x")) << name;

    // A folder whose name ends in dots; being a folder, it is left out of the file count checked
    // below.
    folder.getChildFile ("Sub..").createDirectory();

    const auto entries = platform::listFolder (folder);
    ASSERT_EQ (entries.files.size(), (int) std::size (names));

    for (const auto& file : entries.files)
    {
        // Each listed child has the path its name yields when parsed as "folder/name", so the
        // listing does not rewrite names.
        EXPECT_EQ (file.getFullPathName(), childOf (file.getFileName()).getFullPathName());
        EXPECT_EQ (file.getParentDirectory(), folder) << file.getFullPathName();
    }

    EXPECT_EQ (entries.folders, juce::Array<juce::File> (folder.getChildFile ("Sub..")));
}

TEST (FolderListing, ASharedReadServesItsFolderOnceAndOnlyWhileItLives)
{
    const auto root = juce::File (testenv::temporaryHome()).getChildFile ("listing-shared");
    root.deleteRecursively();
    const auto folder = root.getChildFile ("Shared"), other = root.getChildFile ("Other");

    for (const auto& f : { folder, other })
    {
        f.getChildFile ("Sub").createDirectory();
        f.getChildFile ("A.R46Preset").replaceWithText ("x");
    }

    // take hands over the counts and clears them, so the check after the scopes sees only the read
    // made after they ended.
    testenv::FolderReads reads;
    ASSERT_TRUE (reads.watch (folder));
    ASSERT_TRUE (reads.watch (other));

    {
        // Two scopes on different folders are alive at the same time.
        platform::SharedFolderRead outer (other);
        platform::SharedFolderRead share (folder);

        EXPECT_EQ (platform::listSubFolders (folder), juce::Array<juce::File> (folder.getChildFile ("Sub")));
        folder.getChildFile ("B.R46Preset").replaceWithText ("x");
        // B was written after the first listing, yet only A is listed: the listing is served from
        // the read already made.
        EXPECT_EQ (platform::listFolder (folder).files, juce::Array<juce::File> (folder.getChildFile ("A.R46Preset")));
        EXPECT_EQ (platform::listFolder (folder).folders.size(), 1);

        {
            platform::SharedFolderRead inner (folder);
            EXPECT_EQ (platform::listFolder (folder).files.size(), 1) << "a scope inside shares the outer read";
        }

        EXPECT_EQ (platform::listFolder (other).files.size(), 1);
        EXPECT_EQ (platform::listSubFolders (other).size(), 1);
        // root is named by no scope, so it is read directly and shows both Shared and Other.
        EXPECT_EQ (platform::listFolder (root).folders.size(), 2) << "a folder no scope names is read as ever";

        const auto counted = reads.take();
        // Several listings of each scoped folder cost one read apiece.
        EXPECT_EQ (counted.at ("Shared"), 1);
        EXPECT_EQ (counted.at ("Other"), 1);
    }

    // With the scopes gone, B is seen.
    EXPECT_EQ (platform::listFolder (folder).files.size(), 2) << "the next operation reads the folder afresh";
    EXPECT_EQ (reads.takeFor ("Shared"), 1);
}
