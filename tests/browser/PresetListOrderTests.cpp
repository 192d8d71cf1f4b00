/*
 * Checks that the preset list keeps a plain exchange sort's order. That sort makes n - 1 full
 * passes and swaps neighbours whenever the first is not below the second, so names that tie keep
 * being exchanged and their final order depends on the input order.
 * PresetListing::exchangeSortOrder is compared with the reference on random rank arrays with many
 * ties. MListBoxModel's sort is compared on shuffled lists of tied names. A listed folder is
 * compared with a reference built from the folder's files with every Default name on top.
 */
#include "support/BrowserTestSupport.h"

#include "browser/MListBoxModel.h"
#include "presets/PresetListing.h"

#include <random>

using namespace browsertest;

namespace
{
    const juce::String presetSuffix = ".R46Preset";

    // The list's rule written out plainly: n - 1 full passes over the
    // neighbours, exchanging them when the first name is not below the second.
    template <typename Item, typename NotBelow>
    std::vector<Item> referenceExchangeSort (std::vector<Item> items, NotBelow notBelow)
    {
        const auto n = items.size();

        for (size_t pass = 0; pass + 1 < n; ++pass)
            for (size_t j = 1; j < n; ++j)
                if (notBelow (items[j - 1], items[j]))
                    std::swap (items[j - 1], items[j]);

        return items;
    }

    // Compares names without their extension, ignoring case, so "Bass" and "bass" tie and get
    // exchanged.
    juce::Array<juce::File> referenceNameOrder (const juce::Array<juce::File>& files)
    {
        const auto sorted = referenceExchangeSort (std::vector<juce::File> (files.begin(), files.end()),
                                                   [] (const juce::File& a, const juce::File& b) {
                                                       return a.getFileNameWithoutExtension().compareIgnoreCase (b.getFileNameWithoutExtension()) >= 0;
                                                   });
        return { sorted.data(), (int) sorted.size() };
    }

    // Names that tie without regard to case, digit runs, dots and letters
    // beyond ASCII, each in several spellings so that ties come in groups.
    juce::StringArray libraryNames()
    {
        const char* stems[] = { "Bass", "Track 2", "Track 10", "Track 02", "Bright.Mix", "a.b.c", "Vocal 1.5",
                                "\xce\xa9mega", "\xc3\x9cnder", "Stra\xc3\x9f"
                                                                "e",
                                "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e",
                                "\xf0\x9f\x98\x80 Smile", "Drums", "x", "", "9", "10", "Pad (Wide)" };

        juce::StringArray names;

        for (auto* stem : stems)
        {
            const auto base = utf8 (stem);

            for (const auto& spelling : { base, base.toLowerCase(), base.toUpperCase() })
                for (const auto& suffix : { juce::String(), juce::String (" 1"), juce::String (".v2"), juce::String ("a") })
                    names.add (spelling + suffix);
        }

        return names;
    }
}

TEST (PresetListOrder, KeyOrderMatchesThePlainExchangeSortOnTiedKeys)
{
    // A fixed seed makes any failing round reproducible.
    std::mt19937 random (20261214);

    for (int round = 0; round < 400; ++round)
    {
        // Sizes run from 0 to 69 and key alphabets from 1 to 6 values, so most rounds contain many
        // ties.
        const auto size = (int) (random() % 70);
        const auto alphabet = 1 + (int) (random() % 6);
        std::vector<int> keys ((size_t) size);

        for (auto& key : keys)
            key = (int) (random() % (unsigned) alphabet);

        // Ranks must be dense for the fast form.
        std::vector<int> dense (keys);
        std::sort (dense.begin(), dense.end());
        dense.erase (std::unique (dense.begin(), dense.end()), dense.end());

        std::vector<int> ranks, positions;

        for (int i = 0; i < size; ++i)
        {
            // A rank is the key's index among the sorted distinct keys. For example, keys {4, 1,
            // 4} give distinct {1, 4} and ranks {1, 0, 1}.
            ranks.push_back ((int) (std::lower_bound (dense.begin(), dense.end(), keys[(size_t) i]) - dense.begin()));
            positions.push_back (i);
        }

        // Sorting the positions by rank gives the permutation that exchangeSortOrder must return
        // exactly, tie order included.
        const auto expected = referenceExchangeSort (positions, [&] (int a, int b) { return ranks[(size_t) a] >= ranks[(size_t) b]; });
        ASSERT_EQ (PresetListing::exchangeSortOrder (ranks), expected) << "round " << round << ", size " << size;
    }
}

TEST (PresetListOrder, ListOrderMatchesThePlainExchangeSortOverALibrary)
{
    const auto names = libraryNames();
    ASSERT_GE (names.size(), 200);

    std::mt19937 random (7);
    std::vector<juce::String> shuffled (names.begin(), names.end());

    for (int round = 0; round < 6; ++round)
    {
        // Round 0 uses the names as generated, and the later rounds use fresh shuffles.
        if (round > 0)
            std::shuffle (shuffled.begin(), shuffled.end(), random);

        juce::Array<juce::File> files;

        for (const auto& name : shuffled)
            files.add (juce::File ("/p/" + name + presetSuffix));

        MListBoxModel model;
        EXPECT_EQ (namesOf (model.sortThePresetsAlphabetically (files)), namesOf (referenceNameOrder (files))) << "round " << round;
    }
}

TEST (PresetListOrder, AListedFolderComesOutInTheSameOrder)
{
    const auto folder = freshFolder ("order");
    const auto names = libraryNames();

    // Empty names and names starting with a dot are not written as presets for this listing.
    for (const auto& name : names)
        if (name.isNotEmpty() && ! name.startsWith ("."))
            writeFile (folder, name + presetSuffix);

    // Files the list must pass over or put first, told apart by the name alone.
    const char* others[] = {
        "Default.R46Preset", "DEFAULT.r46preset", "default.R46PRESET", "Default.v2.R46Preset", "Defaults.R46Preset",
        "Default", "Default.txt", "Pad.r46Preset", "Pad.R46Preset.bak", "Pad", "notes.txt", ".hidden.R46Preset",
        ".R46Preset", ".Default.R46Preset", "R46Preset", "\xc3\x9c.R46PRESET", "\xe6\x97\xa5.R46preset",
        "x.R46Pre\xc5\xbf"
        "et"
    };

    for (auto* name : others)
        writeFile (folder, utf8 (name));

    // A directory carrying the preset extension; findFiles below never returns it, so it cannot
    // appear in the expected list.
    folder.getChildFile ("Folder" + presetSuffix).createDirectory();

    // The list's rule written out plainly: the presets in the exchange order,
    // then every Default inserted at the top in listing order.
    juce::Array<juce::File> presets, expected;
    const auto listing = folder.findChildFiles (juce::File::findFiles, false, "*");

    for (const auto& file : listing)
        if (! PresetListing::isHiddenName (file) && PresetListing::hasPresetExtension (file) && ! PresetListing::isDefaultName (file))
            presets.add (file);

    expected = referenceNameOrder (presets);

    // Each Default is inserted at index 0, so the Defaults end up at the top in reverse listing
    // order.
    for (const auto& file : listing)
        if (! PresetListing::isHiddenName (file) && PresetListing::hasPresetExtension (file) && PresetListing::isDefaultName (file))
            expected.insert (0, file);

    // The Defaults sit together at the top, so this requires exactly three Default files there.
    ASSERT_TRUE (PresetListing::isDefaultName (expected[2]) && ! PresetListing::isDefaultName (expected[3]));

    const auto fileNames = [] (const juce::Array<juce::File>& files) {
        juce::StringArray result;

        for (const auto& file : files)
            result.add (file.getFileName());

        return result;
    };

    MListBoxModel model;
    model.setDirectory (folder);
    EXPECT_EQ (fileNames (model.presetFiles), fileNames (expected));
    // Beyond matching names, each row must hold the full path of its file.
    EXPECT_EQ (model.presetFiles, expected) << "rows name the files by their full paths";
}
