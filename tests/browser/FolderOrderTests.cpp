#include "FolderTreeFixture.h"

#include "browser/MTreeItemFoldersFirstNaturalComparator.h"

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
