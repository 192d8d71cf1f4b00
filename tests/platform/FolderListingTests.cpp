#include <gtest/gtest.h>

#include "platform/FolderListing.h"
#include "support/TestEnvironment.h"

TEST (FolderListing, EntriesCountAsWhatTheyLeadTo)
{
    const auto folder = juce::File (testenv::temporaryHome()).getChildFile ("listing-kinds");
    folder.deleteRecursively();
    folder.getChildFile ("Folder").createDirectory();
    folder.getChildFile ("Preset.R46Preset").replaceWithText ("x");
    folder.getChildFile (".hidden").replaceWithText ("x");
    folder.getChildFile (".HiddenFolder").createDirectory();
    folder.getChildFile ("Folder").createSymbolicLink (folder.getChildFile ("LinkToFolder"), true);
    folder.getChildFile ("Preset.R46Preset").createSymbolicLink (folder.getChildFile ("LinkToFile"), true);
    folder.getChildFile ("Gone").createSymbolicLink (folder.getChildFile ("Dangling"), true);

    const auto entries = platform::listFolder (folder);
    const auto names = [] (const juce::Array<juce::File>& files)
    {
        juce::StringArray result;

        for (const auto& file : files)
            result.add (file.getFileName());

        result.sort (false);
        return result;
    };

    EXPECT_EQ (names (entries.folders), juce::StringArray (".HiddenFolder", "Folder", "LinkToFolder"));
    EXPECT_EQ (names (entries.files), juce::StringArray (".hidden", "Dangling", "LinkToFile", "Preset.R46Preset"));

    // The same as the framework's own listing, in the same order.
    EXPECT_EQ (entries.files, folder.findChildFiles (juce::File::findFiles, false, "*"));
    EXPECT_EQ (entries.folders, folder.findChildFiles (juce::File::findDirectories, false, "*"));
    EXPECT_EQ (platform::listSubFolders (folder), entries.folders);

    for (const auto& nothing : { folder.getChildFile ("missing"), folder.getChildFile ("Preset.R46Preset"), juce::File() })
    {
        const auto none = platform::listFolder (nothing);
        EXPECT_TRUE (none.files.isEmpty() && none.folders.isEmpty()) << nothing.getFullPathName();
    }
}
