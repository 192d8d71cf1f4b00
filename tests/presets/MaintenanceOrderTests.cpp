#include <gtest/gtest.h>

#include "presets/PresetFolderMaintenance.h"
#include "support/BrowserTestSupport.h"

#include <random>

namespace
{
    using browsertest::fileNamesOf;

    using FileList = PresetFolderMaintenance::FileList;

    // The exchange sort every start used to run, kept here as the reference
    // for the order the maintenance must still give.
    void exchangeSortOrder (FileList& files)
    {
        for (int i = 0; i < files.size(); ++i)
        {
            if (PresetFolderMaintenance::isDefaultPreset (files.getReference (i)))
            {
                files.swap (0, i);
                break;
            }
        }

        const auto numFiles = files.size();
        auto nameAt = [&files] (int i) { return files.getReference (i).getFileNameWithoutExtension(); };

        if (numFiles >= 3)
            for (int pass = 0; pass < numFiles - 2; ++pass)
                for (int j = 2; j < numFiles; ++j)
                    if (nameAt (j - 1).compareIgnoreCase (nameAt (j)) >= 0)
                        files.swap (j - 1, j);
    }
}

TEST (MaintenanceOrder, MatchesTheFormerExchangeSortOnRandomLists)
{
    // Few letters and short names, so that names equal but for letter case,
    // prefixes, dots and a Default in any case turn up often.
    const std::vector<juce::String> pieces { "a", "A", "b", "B", "ä", "Ä", "_", " ", "1", ".", "default", "Default", "DEFAULT" };
    std::mt19937 random (4711);
    const juce::File folder ("/nonexistent-presets");

    for (int round = 0; round < 400; ++round)
    {
        FileList files;
        const auto count = (int) (random() % 40);

        for (int i = 0; i < count; ++i)
        {
            juce::String name;

            for (auto parts = 1 + random() % 3; parts > 0; --parts)
                name << pieces[random() % pieces.size()];

            const auto extension = random() % 5 == 0 ? juce::String (".r46preset") : juce::String (".R46Preset");
            files.add (folder.getChildFile (name + extension));
        }

        auto expected = files;
        exchangeSortOrder (expected);
        PresetFolderMaintenance::orderPresetFiles (files);

        ASSERT_EQ (fileNamesOf (files), fileNamesOf (expected)) << "round " << round;
    }
}
