/*
 * Tests of the editor's window menu. buildWindowMenu rebuilds the menu, and flatten walks it
 * depth-first into Items so the tests can compare its order, ids, nesting and ticks.
 * windowMenuHandler is then driven with item ids to check what each choice does to the processor
 * state, the preset files, the about box, the dialogs and the opened URLs. Each test makes its own
 * editortest::Window. Preset writes run on a worker, so a test waits on waitForPresetWrites before
 * it reads files. The last test runs only against an installed tree named by an environment
 * variable.
 */
#include "EditorTestSupport.h"
#include "support/InfoDumpClicks.h"
#include "presets/PresetFormat.h"

#include <cstdlib>

using editortest::Window;

namespace
{
    // One menu entry as flatten records it: its id, its text, whether it is ticked, and how many
    // submenus deep it sits, with 0 for the top level.
    struct Item
    {
        int id;
        juce::String text;
        bool ticked;
        int depth;
    };

    // Walks the menu depth-first and pushes each item before the items of its submenu, so a
    // submenu's children follow their parent directly, one level deeper. Each item must also be
    // enabled; a disabled one fails the calling test and names its text.
    void flatten (const juce::PopupMenu& menu, int depth, std::vector<Item>& out)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            EXPECT_TRUE (item.isEnabled) << item.text;
            out.push_back ({ item.itemID, item.text, item.isTicked, depth });

            if (item.subMenu != nullptr)
                flatten (*item.subMenu, depth + 1, out);
        }
    }

    // Rebuilds the menu before reading it, so each call sees the menu as a click would build it
    // from the current state.
    std::vector<Item> menuOf (PluginEditor& editor)
    {
        editor.buildWindowMenu();
        std::vector<Item> items;
        flatten (editor.windowMenu, 0, items);
        return items;
    }

    // Joins the texts of all ticked items, so one tick gives its text alone. Two ticks give both
    // texts run together, which no expected string matches.
    juce::String tickedText (PluginEditor& editor)
    {
        juce::String ticked;

        for (const auto& item : menuOf (editor))
            if (item.ticked)
                ticked << item.text;

        return ticked;
    }

    // The Default preset file inside the window's preset folder.
    juce::File defaultPreset (Window& w)
    {
        return w.presets.getChildFile ("Default.R46Preset");
    }
}

TEST (PluginEditorMenu, HoldsItsItemsInOrderWithTheirIdsAndNesting)
{
    Window window;
    const auto items = menuOf (*window);

    // Each row holds an id, a text and a depth. Id 0 marks items that only open a submenu. Print
    // Mode and Dark Mode each hold the three language guides at depth 2.
    const std::vector<std::tuple<int, const char*, int>> expected {
        { 1, "About", 0 },
        { 0, "User Guide", 0 },
        { 0, "Print Mode", 1 },
        { 4, "English", 2 },
        { 6, "German", 2 },
        { 8, "Japanese", 2 },
        { 0, "Dark Mode", 1 },
        { 11, "English", 2 },
        { 13, "German", 2 },
        { 15, "Japanese", 2 },
        { 0, "Theme Settings", 0 },
        { 21, "Bright", 1 },
        { 22, "Dark", 1 },
        { 23, "Preset", 1 },
        { 19, "Set Default Size", 0 },
    };

    // Asserted first so the indexed loop below cannot read past either vector.
    ASSERT_EQ (items.size(), expected.size());

    for (size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ (items[i].id, std::get<0> (expected[i])) << i;
        EXPECT_EQ (items[i].text, std::get<1> (expected[i])) << i;
        EXPECT_EQ (items[i].depth, std::get<2> (expected[i])) << i;
    }

    // Built again at every click, not appended to.
    EXPECT_EQ (menuOf (*window).size(), expected.size());
}

TEST (PluginEditorMenu, TicksTheStoredThemeOption)
{
    Window window;
    // Maps each stored option to the item that must be ticked. 2 ticks Bright and 1 ticks Dark. 3,
    // values outside these and a missing entry all tick Preset.
    const std::pair<const char*, const char*> cases[] {
        { "2", "Bright" },
        { "1", "Dark" },
        { "3", "Preset" },
        { "4", "Preset" },
        { "0", "Preset" },
        { nullptr, "Preset" },
    };

    for (auto [stored, ticked] : cases)
    {
        // A null case clears the entries to nothing, so the theme option is absent.
        editortest::clearEntries (*window.processor, stored ? statetest::entryXml (Globals::pThemeOpt, stored) : juce::String());
        EXPECT_EQ (tickedText (*window), ticked) << (stored ? stored : "missing");
    }
}

TEST (PluginEditorMenu, DismissingOrAnUnknownIdDoesNothing)
{
    Window window;
    const auto before = statetest::stateOf (*window.processor);
    const auto presetBefore = statetest::fileBytes (defaultPreset (window));

    // Id 0 is what a dismissed menu returns; the others are ids the menu never hands out. None of
    // them may touch the state, the Default preset, the about box, the dialogs or the opened list.
    for (int id : { 0, 2, 3, 5, 20, 24, -1 })
        window->windowMenuHandler (id);

    EXPECT_EQ (statetest::stateOf (*window.processor), before);
    EXPECT_EQ (statetest::fileBytes (defaultPreset (window)), presetBefore);
    EXPECT_EQ (window->aboutBox.isShown, 0);
    EXPECT_TRUE (window.dialogs.empty());
    EXPECT_TRUE (window.opened.isEmpty());
}

TEST (PluginEditorMenu, ThemeChoiceGoesIntoTheStateAndEveryPresetThatHoldsEntries)
{
    Window window;
    const auto holds = window.presets.getChildFile ("Holds.R46Preset");
    const auto others = window.presets.getChildFile ("Others.R46Preset");
    const auto none = window.presets.getChildFile ("None.R46Preset");
    // Three presets: one with a theme entry, one with only another entry, and one with a parameter
    // but no entries. Only the first two should be rewritten.
    statetest::writePreset (holds, statetest::stateText (statetest::entryXml (Globals::pThemeOpt, "3")));
    statetest::writePreset (others, statetest::stateText (statetest::entryXml (Globals::pPresetName, "Others")));
    statetest::writePreset (none, statetest::stateText (statetest::paramXml (pReleaseSldr, "5")));
    // Kept so the entry-less preset can be compared byte for byte after the writes.
    const auto noneBytes = statetest::fileBytes (none);

    InfoDumpClicks clicks (*window.processor);
    window->mainPanel.themeBtn.setToggleState (true, juce::dontSendNotification);
    window->windowMenuHandler (PluginEditor::themeDarkId);
    // Preset rewrites run on the worker. Asserting they finished keeps the file reads below from
    // racing them.
    ASSERT_TRUE (window.waitForPresetWrites());

    // The dark choice stores option 1, the same value the ticks test maps to Dark.
    EXPECT_EQ ((int) window.entry (Globals::pThemeOpt), 1);
    EXPECT_EQ (statetest::entryValues (*statetest::presetXml (holds), Globals::pThemeOpt), juce::StringArray ("1"));
    EXPECT_EQ (statetest::entryValues (*statetest::presetXml (others), Globals::pThemeOpt), juce::StringArray ("1"));
    EXPECT_EQ (statetest::fileBytes (none), noneBytes);
    EXPECT_EQ (window.processor->theme, 0); // dark at once
    // The single theme choice gives exactly one InfoDumpClicks count.
    EXPECT_EQ (clicks.count, 1);
    EXPECT_EQ (tickedText (*window), "Dark");

    window->windowMenuHandler (PluginEditor::themeBrightId);
    ASSERT_TRUE (window.waitForPresetWrites());
    EXPECT_EQ (window.processor->theme, 1);
    EXPECT_EQ (statetest::entryValues (*statetest::presetXml (holds), Globals::pThemeOpt), juce::StringArray ("2"));

    // The Preset choice is checked only in the live state; no wait follows, so the preset files
    // are not read here.
    window->windowMenuHandler (PluginEditor::themePresetId);
    EXPECT_EQ ((int) window.entry (Globals::pThemeOpt), 3);
}

TEST (PluginEditorMenu, SetDefaultSizeRewritesOnlyTheDefaultPresetsSizeEntries)
{
    // children and root build the text of the Default preset. width and height are the values
    // every size entry must hold afterwards.
    struct Case
    {
        juce::String children, root;
        const char* width; // expected entries, nullptr: file byte-identical
        const char* height;
    };

    // Case 1 has duplicate width entries plus a height, and all become 1443.0 by 616.0. In case 2
    // a Default with no size entries comes out with 962.0 by 411.0, not the window's size. In case
    // 3 a root other than R46 leaves the file byte-identical.
    const Case cases[] {
        { statetest::entryXml (Globals::pWindowWidth, "962.0") + statetest::entryXml (Globals::pWindowHeight, "411")
              + statetest::entryXml (Globals::pWindowWidth, "800"),
          "R46", "1443.0", "616.0" },
        { statetest::entryXml (Globals::pPresetName, "Default"), "R46", "962.0", "411.0" },
        { statetest::entryXml (Globals::pWindowWidth, "962.0"), "Other", nullptr, nullptr },
    };

    for (const auto& c : cases)
    {
        Window window;
        // The start-up upkeep rewrites the Default on its worker: the test's own
        // Default is written once it is done, or the upkeep could write over it.
        ASSERT_TRUE (window.waitForPresetWrites());
        const auto file = defaultPreset (window);
        // The same name in lower case, used to show that only the exact Default file is touched.
        const auto lower = window.presets.getChildFile ("default.R46Preset");
        statetest::writePreset (file, statetest::stateText (c.children, c.root));
        const auto before = statetest::fileBytes (file);

        // On a file system that tells letter case apart this is a preset of its own.
        const bool separate = ! lower.exists();

        if (separate)
            statetest::writePreset (lower, statetest::stateText (statetest::entryXml (Globals::pWindowWidth, "700.0")));

        const auto lowerBefore = statetest::fileBytes (lower);

        // 1443 by 616 is the 962 by 411 design scaled by 1.5, with 616.5 cut to 616.
        window->setSize (1443, 616);
        InfoDumpClicks clicks (*window.processor);
        window->windowMenuHandler (PluginEditor::setDefaultSizeId);
        ASSERT_TRUE (window.waitForPresetWrites());

        if (c.width == nullptr)
        {
            EXPECT_EQ (statetest::fileBytes (file), before);
        }
        else
        {
            const auto xml = statetest::presetXml (file);
            ASSERT_NE (xml, nullptr);
            for (auto& v : statetest::entryValues (*xml, Globals::pWindowWidth))
                EXPECT_EQ (v, c.width);
            for (auto& v : statetest::entryValues (*xml, Globals::pWindowHeight))
                EXPECT_EQ (v, c.height);
            // The loops above pass on an empty list, so this check makes sure at least one height
            // entry exists.
            EXPECT_FALSE (statetest::entryValues (*xml, Globals::pWindowHeight).isEmpty());
        }

        if (separate)
        {
            EXPECT_EQ (statetest::fileBytes (lower), lowerBefore);
        }

        // The live state gets the window's size whatever the file held.
        EXPECT_EQ ((int) window.entry (Globals::pWindowWidth), 1443);
        EXPECT_EQ ((int) window.entry (Globals::pWindowHeight), 616);
        EXPECT_EQ (clicks.count, 1);
    }
}

TEST (PluginEditorMenu, SetDefaultSizeWaitingBehindTheWriterIsOnTheDiskOnceTheWindowCloses)
{
    Window window;
    ASSERT_TRUE (window.waitForPresetWrites());
    const auto file = defaultPreset (window);
    statetest::writePreset (file, statetest::stateText (statetest::entryXml (Globals::pWindowWidth, "962.0")
                                                        + statetest::entryXml (Globals::pWindowHeight, "411.0")));
    const auto before = statetest::fileBytes (file);

    // A long job on the writer, as an option written into a large library.
    const auto release = std::make_shared<juce::WaitableEvent> (true);
    // Keeps the writer busy until release is signalled or the writer asks the job to stop, polling
    // every 5 ms. The size write therefore queues behind it.
    window.processor->presetFileWriter.perform ([release] (const std::function<bool()>& shouldStop) {
        while (! release->wait (5) && ! shouldStop())
        {
        }
    });

    window->setSize (1443, 616);
    window->windowMenuHandler (PluginEditor::setDefaultSizeId);
    EXPECT_EQ (statetest::fileBytes (file), before) << "the menu does not wait for the writer";

    // Destroying the editor must leave the queued size write on disk, because the file is read
    // straight after the reset.
    window.editor.reset();
    const auto xml = statetest::presetXml (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (statetest::entryValues (*xml, Globals::pWindowWidth), juce::StringArray ("1443.0"));
    EXPECT_EQ (statetest::entryValues (*xml, Globals::pWindowHeight), juce::StringArray ("616.0"));
    // Signalled after the checks. The shared pointer keeps the event alive for the job however
    // long the job runs.
    release->signal();
}

TEST (PluginEditorMenu, UserGuidesOpenByTheirUrlOrWarnWhenMissing)
{
    Window window;
    // userGuideFiles holds six paths. The loop below pairs index i with ids 4, 6, 8, 11, 13 and
    // 15: English, German and Japanese, then their dark editions.
    const auto folder = window->userGuideFiles[0].getParentDirectory();
    EXPECT_EQ (folder, platform::userGuidesFolder());
    EXPECT_EQ (window->userGuideFiles[3].getFileName(), "R46 Tarnwell User Guide-EN_D.pdf");
    EXPECT_EQ (window->userGuideFiles[2].getFileName(), "R46 Tarnwell User Guide-JA.pdf");

    // Missing, and a folder of the guide's name.
    window->windowMenuHandler (PluginEditor::guideEnglishId);
    // A directory with the guide's name must also count as missing.
    ASSERT_TRUE (window->userGuideFiles[1].createDirectory());
    window->windowMenuHandler (PluginEditor::guideGermanId);
    EXPECT_EQ (window.dialogs, (std::vector<juce::String> { "WARNING|File does not exist!", "WARNING|File does not exist!" }));
    EXPECT_TRUE (window.opened.isEmpty());

    const int ids[] { 4, 6, 8, 11, 13, 15 };

    for (size_t i = 0; i < 6; ++i)
    {
        auto& guide = window->userGuideFiles[i];
        // Removes the directory made above so a small file with the PDF signature can take its
        // place.
        guide.deleteRecursively();
        ASSERT_TRUE (guide.replaceWithText ("%PDF"));
        window.opened.clear();
        window->windowMenuHandler (ids[i]);
        ASSERT_EQ (window.opened.size(), 1);
        // The opened URL must point at the exact file of that item.
        EXPECT_EQ (juce::URL (window.opened[0]).getLocalFile(), guide);
    }

    // A name no shell may read: it still travels whole, as one file URL.
    const auto odd = folder.getChildFile ("odd $(touch x) name");
    ASSERT_TRUE (odd.createDirectory());
    window->userGuideFiles[5] = odd.getChildFile ("R46 Tarnwell User Guide-JA_D.pdf");
    ASSERT_TRUE (window->userGuideFiles[5].replaceWithText ("%PDF"));
    window.opened.clear();
    window->windowMenuHandler (PluginEditor::guideJapaneseDarkId);
    ASSERT_EQ (window.opened.size(), 1);
    EXPECT_TRUE (window.opened[0].startsWith ("file://"));
    EXPECT_EQ (juce::URL (window.opened[0]).getLocalFile(), window->userGuideFiles[5]);
    // The opener's command has just two elements, so the odd name stays inside one argument.
    EXPECT_EQ (platform::openerCommandFor (window.opened[0]).size(), 2);
}

TEST (PluginEditorMenu, AboutShowsTheBoxOverABlurredPictureOfThePanel)
{
    Window window;
    // Timer 4 applies the about box's visibility. Running it before and after the choice shows the
    // box taking the panel's place.
    window->timerCallback (4);
    window->windowMenuHandler (PluginEditor::aboutId);

    EXPECT_EQ (window->aboutBox.isShown, 1);
    ASSERT_TRUE (window->aboutSnapshot.isValid());
    // The snapshot covers the whole editor.
    EXPECT_EQ (window->aboutSnapshot.getBounds(), window->getLocalBounds());

    window->timerCallback (4);
    EXPECT_TRUE (window->aboutBox.isVisible());
    EXPECT_FALSE (window->menuBtn.isVisible());
}

// Run by the package test against the package's own tree (its share folder in
// TARNWELL_INSTALLED_SHARE), not by the suite's discovery: each guide item of
// the menu hands the installed PDF of its language and edition to the opener.
TEST (InstalledTree, EveryUserGuideItemOpensTheInstalledGuide)
{
    // Empty when the package test did not set the variable, and then the test fails at once.
    const auto share = juce::SystemStats::getEnvironmentVariable ("TARNWELL_INSTALLED_SHARE", {});
    ASSERT_TRUE (share.isNotEmpty());
    // Points the data search path at the installed share folder before the Window is made, so the
    // new editor looks for its guides there. The last argument, 1, replaces any earlier value.
    setenv ("XDG_DATA_DIRS", share.toRawUTF8(), 1);

    Window window;
    const auto folder = juce::File (share).getChildFile ("Brindlewick/R46 Tarnwell/User Guides");
    // Each menu id with the language and edition suffix of the file it must open.
    const std::pair<int, const char*> items[] { { 4, "EN" }, { 6, "DE" }, { 8, "JA" }, { 11, "EN_D" }, { 13, "DE_D" }, { 15, "JA_D" } };

    for (const auto& [id, suffix] : items)
    {
        window.opened.clear();
        window->windowMenuHandler (id);
        ASSERT_EQ (window.opened.size(), 1) << suffix;

        const auto opened = juce::URL (window.opened[0]).getLocalFile();
        EXPECT_EQ (opened, folder.getChildFile (juce::String ("R46 Tarnwell User Guide-") + suffix + ".pdf"));

        juce::MemoryBlock start;
        ASSERT_TRUE (opened.loadFileAsData (start)) << suffix;
        // Reading the first bytes shows the installed file is a real PDF and not just a matching
        // name.
        EXPECT_TRUE (start.toString().startsWith ("%PDF-")) << suffix;
    }

    EXPECT_TRUE (window.dialogs.empty());
}
