#include "FolderTreeFixture.h"

#include "browser/MTreeItemFoldersFirstNaturalComparator.h"

#include <atomic>
#include <thread>

namespace
{
    int compareFolders (const juce::File& a, const juce::File& b)
    {
        MTreeViewItem first (a, nullptr);
        MTreeViewItem second (b, nullptr);
        return MTreeItemFoldersFirstNaturalComparator().compareElements (&first, &second);
    }
}

TEST (FolderOrder, NamesCompareNaturallyWithoutRegardToCase)
{
    // Folders that do not exist, so only the names decide.
    const auto base = juce::File (testenv::temporaryHome()).getChildFile ("absent");

    struct Row
    {
        const char* first;
        const char* second;
        int expected;
    };

    const Row rows[] = {
        { "Track 2", "Track 10", -1 },
        { "take9", "take10", -1 },
        { "a", "a0", -1 },
        { "a", "ab", -1 },
        { "a1", "a01", 0 },
        { "x", "X", 0 },
        { "x-1", "x_1", -1 },
        { "9lives", "_misc", -1 },
        { "_misc", "alpha", -1 },
        { "b", "A", 1 },
        { "v1.10", "v1.9", 1 },
        // A digit run of 2^63 or more compares as a negative number.
        { "a9223372036854775808", "a1", -1 },
        // Code points above 255 keep their value: no locale lowers them.
        { "\xd0\x91", "\xd0\xb1", -1 },
    };

    for (const auto& row : rows)
    {
        const auto a = base.getChildFile (juce::CharPointer_UTF8 (row.first));
        const auto b = base.getChildFile (juce::CharPointer_UTF8 (row.second));
        EXPECT_EQ (compareFolders (a, b), row.expected) << row.first << " vs " << row.second;
        EXPECT_EQ (compareFolders (b, a), -row.expected) << row.second << " vs " << row.first;
    }

    EXPECT_EQ (compareFolders (juce::File(), juce::File()), 0);
}

TEST (FolderOrder, ExistingFoldersComeFirstWhateverTheirNames)
{
    const auto presets = treetest::makePresetFolder();
    treetest::makeFolders (presets, { "z" });
    presets.getChildFile ("plain").create();

    const auto existing = presets.getChildFile ("z");
    const auto missing = presets.getChildFile ("a");
    const auto file = presets.getChildFile ("plain");

    EXPECT_EQ (compareFolders (existing, missing), -1);
    EXPECT_EQ (compareFolders (missing, existing), 1);
    EXPECT_EQ (compareFolders (existing, file), -1);
    EXPECT_EQ (compareFolders (file, existing), 1);
}

TEST (FolderOrder, SubFoldersRemadeByAnotherThreadDuringTheSortNeverUpsetIt)
{
    const auto folder = juce::File (testenv::temporaryHome()).getChildFile ("sort-race");
    folder.deleteRecursively();

    for (int i = 0; i < 24; ++i)
        ASSERT_TRUE (folder.getChildFile ("Bank " + juce::String (i)).createDirectory());

    // Another thread removes and makes the folders again, all the time the
    // tree opens the folder and sorts what it listed.
    std::atomic<bool> stop { false };
    std::thread remaker ([&] {
        for (int round = 0; ! stop; ++round)
        {
            const auto sub = folder.getChildFile ("Bank " + juce::String (round % 24));
            sub.deleteRecursively();
            sub.createDirectory();
        }
    });

    MTreeViewItem item (folder, nullptr);

    for (int i = 0; i < 300; ++i)
    {
        // An order that changes during the sort would take it past the array.
        item.itemOpennessChanged (true);
        EXPECT_LE (item.getNumSubItems(), 24);
    }

    stop = true;
    remaker.join();
}
