/*
 * Feeds the preset browser hostile input and checks how it copes: preset files with hostile
 * contents, a FIFO and a directory named with the preset extension, and folders linked to each
 * other and back to the presets root. Each case runs under a hostile::Watchdog created with a
 * limit and the case's name. The checks cover the message box shown, the processor's state, the
 * files' bytes and how often the tree descends into each real folder.
 */
#include "FolderTreeFixture.h"
#include "PresetBrowserFixture.h"

#include "presets/PresetFormat.h"
#include "support/HostileContents.h"

#include "platform/FolderLinks.h"

#include <map>
#include <sys/stat.h>

using namespace browsertest;

TEST (HostileBrowser, AClickOnAHostilePresetShowsTheFailedLoadBoxAndChangesNothing)
{
    BrowserRig rig;
    const auto good = rig.preset ("Good", -15.0f);
    const auto table = hostile::contents();
    juce::Array<juce::File> files;

    // Each table entry is written byte for byte to its own file with the preset extension.
    for (size_t i = 0; i < table.size(); ++i)
    {
        files.add (rig.folder.getChildFile ("Hostile " + juce::String ((int) i) + Globals::PresetExtention));
        ASSERT_TRUE (files.getLast().replaceWithData (table[i].bytes.getData(), table[i].bytes.getSize()));
    }

    auto& browser = rig.open();
    // Loading a good preset first gives a known state, checked through its threshold, that each
    // failed load is compared against.
    browser.listModel.onPresetClicked (good);
    ASSERT_FLOAT_EQ (rig.threshold(), -15.0f);
    const auto stateBefore = statetest::stateOf (*rig.processor);

    for (size_t i = 0; i < table.size(); ++i)
    {
        hostile::Watchdog watchdog (20, table[i].name);
        // Boxes are cleared before each click, so only the box of this click is counted.
        rig.boxes.boxes.clear();
        browser.listModel.onPresetClicked (files[(int) i]);

        ASSERT_EQ (rig.boxes.boxes.size(), 1u) << table[i].name;
        EXPECT_EQ (rig.boxes.boxes[0].second, "The preset could not be loaded.");
        EXPECT_EQ (statetest::stateOf (*rig.processor), stateBefore) << table[i].name;
        // The failed load must leave the hostile file's bytes as they were.
        EXPECT_EQ (statetest::fileBytes (files[(int) i]), table[i].bytes) << table[i].name;
    }
}

TEST (HostileBrowser, TheListNeverShowsAFifoAndAClickOnOneIsRefused)
{
    BrowserRig rig;
    rig.preset ("Good", -15.0f);
    const auto fifo = rig.folder.getChildFile ("x" + Globals::PresetExtention);
    // A FIFO named like a preset; opening one for reading can block until a writer appears, so the
    // watchdog guards the listing below.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0);
    // A directory with the preset extension, which must not be listed either.
    rig.folder.getChildFile ("y" + Globals::PresetExtention).createDirectory();

    hostile::Watchdog watchdog (30, "browser beside a FIFO");
    auto& browser = rig.open();
    browser.listModel.setDirectory (rig.folder);

    juce::StringArray listed;

    for (const auto& f : browser.listModel.presetFiles)
        listed.add (f.getFileName());

    EXPECT_EQ (listed, juce::StringArray ({ "Default.R46Preset", "Good.R46Preset" }));

    // One that became a FIFO after it was listed is refused as unreadable.
    browser.listModel.onPresetClicked (fifo);
    ASSERT_EQ (rig.boxes.boxes.size(), 1u);
    EXPECT_EQ (rig.boxes.boxes[0].second, "The preset could not be loaded.");
}

TEST (HostileBrowser, SevenMutuallyLinkedFoldersAndALinkToTheRootShowEachRealFolderOnce)
{
    const auto presets = treetest::makePresetFolder();
    juce::StringArray names { "F1", "F2", "F3", "F4", "F5", "F6", "F7" };

    for (const auto& name : names)
        ASSERT_TRUE (presets.getChildFile (name).createDirectory().wasOk());

    // Each folder gets a link to each of the six others and one to the presets root, so every
    // folder holds seven links and a walk that followed them would loop.
    for (const auto& from : names)
    {
        for (const auto& to : names)
            if (from != to)
            {
                ASSERT_TRUE (presets.getChildFile (to).createSymbolicLink (presets.getChildFile (from + "/to " + to), true));
            }

        ASSERT_TRUE (presets.createSymbolicLink (presets.getChildFile (from + "/to root"), true));
    }

    hostile::Watchdog watchdog (30, "tree over linked folders");
    treetest::BrowserTree t (presets);

    // Every item below the presets root, by the real folder it shows.
    std::map<juce::String, int> descended;
    int items = 0;

    // Counts every item, and for each item that has or might have children adds one to the count
    // of the real folder it resolves to.
    std::function<void (MTreeViewItem&)> visit = [&] (MTreeViewItem& item) {
        ++items;

        if (item.getNumSubItems() > 0 || item.mightContainSubItems())
            ++descended[platform::resolvedLocation (item.folder).getFullPathName()];

        for (auto* child : item.subItems)
            visit (*child);
    };

    visit (*t.presetsRoot);

    EXPECT_EQ (items, 1 + 7 + 7 * 7) << "the root, seven folders, and seven links in each";

    // A count above one would mean a real folder was descended through a link as well as directly.
    for (const auto& [folder, times] : descended)
        EXPECT_EQ (times, 1) << folder;

    for (const auto& name : names)
    {
        auto* item = treetest::findChild (*t.presetsRoot, name);
        ASSERT_NE (item, nullptr) << name;
        EXPECT_EQ (item->getNumSubItems(), 7) << name;

        // Every link item stays empty; the folders the links point to are shown once, at their own
        // place.
        for (auto* link : item->subItems)
            EXPECT_EQ (link->getNumSubItems(), 0) << link->folder.getFullPathName();
    }
}
