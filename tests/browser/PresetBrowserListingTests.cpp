/*
 * Checks how often the preset browser reads folders from disk when the user acts on it. ListingRig
 * writes twelve presets into Big, one into Big/Inner and one into Other. It opens the browser,
 * runs the calls that posts, and only then starts watching each folder, so reads made while
 * opening are not counted. Each test calls take() to clear the record, performs one action, then
 * checks the read counts for each folder name. The actions are selecting a folder, stepping
 * through presets, and painting or hovering, and the last of these must read nothing at all.
 */
#include "FolderTreeFixture.h"
#include "PresetBrowserFixture.h"
#include "presets/PresetFormat.h"
#include "support/FolderReads.h"

using namespace browsertest;

namespace
{
    // A folder of presets with a sub-folder, a sibling folder, and the browser
    // open on them; every folder is watched for reads.
    struct ListingRig : BrowserRig
    {
        ListingRig()
        {
            // Names are zero-padded so they sort in number order, e.g. i = 3 gives "Big/P03" with
            // threshold -13, and i = 11 gives "Big/P11" with -21.
            for (int i = 0; i < 12; ++i)
                preset ("Big/P" + juce::String (i).paddedLeft ('0', 2), -10.0f - (float) i);

            preset ("Big/Inner/Deep", -30.0f);
            preset ("Other/O", -31.0f);
            open();
            treetest::runPostedCalls();

            // watch reports whether the folder could be watched, so a failed watch shows up as a
            // test failure here rather than as a count of zero later.
            for (const auto& name : { "Big", "Big/Inner", "Other" })
                EXPECT_TRUE (reads.watch (folder.getChildFile (name)));

            EXPECT_TRUE (reads.watch (folder));
        }

        // Walks down from the preset root one path part at a time, matching each part against a
        // sub-item's folder name; "Big/Inner" finds Big under the root and then Inner under Big.
        MTreeViewItem& item (const juce::String& name)
        {
            auto* found = browser->presetsRootItem;

            for (const auto& part : juce::StringArray::fromTokens (name, "/", {}))
            {
                MTreeViewItem* next = nullptr;

                // If two sub-items share a name, the later one is kept.
                for (int i = 0; i < found->getNumSubItems(); ++i)
                    if (found->getSubItem (i)->folder.getFileName() == part)
                        next = found->getSubItem (i);

                EXPECT_NE (next, nullptr) << name;
                found = next;
            }

            return *found;
        }

        void press (MTreeViewItem& row)
        {
            const auto area = row.getItemPosition (true);
            // Presses 30 pixels in from the row's left edge and halfway down its height, so the
            // press lands on the row itself.
            treetest::pressAt (browser->tree, { area.getX() + 30, area.getY() + row.itemHeight / 2 });
        }

        testenv::FolderReads reads;
    };
}

// Each way of selecting a folder must read exactly one folder, and it must be the folder now
// shown. The steps run in order: the press selects Big, down moves to the next row, and up comes
// back, which is why Big is shown at the end.
TEST (PresetBrowserListing, ASelectionListsTheFolderOnce)
{
    ListingRig rig;
    auto& browser = *rig.browser;

    const struct
    {
        const char* what;
        std::function<void()> select;
    } ways[] = {
        { "press on the row", [&] { rig.press (rig.item ("Big")); } },
        { "a keyboard move down", [&] { browser.tree.moveSelectedRow (1); } },
        { "a keyboard move up", [&] { browser.tree.moveSelectedRow (-1); } },
    };

    // Throws away the reads made while the rig was being built.
    rig.reads.take();

    for (const auto& way : ways)
    {
        way.select();
        const auto reads = rig.reads.take();
        const auto shown = browser.listModel.currentFolder.getFileName();
        EXPECT_EQ (reads.size(), 1u) << way.what;
        EXPECT_EQ (reads.count (shown) > 0 ? reads.at (shown) : 0, 1) << way.what << ": " << shown;
    }

    EXPECT_EQ (browser.listModel.currentFolder, rig.folder.getChildFile ("Big"));
}

TEST (PresetBrowserListing, AStepListsTheFolderOnce)
{
    ListingRig rig;
    auto& browser = *rig.browser;
    // P03 is row 3 of P00..P11, so the next arrow should land on P04 at row 4.
    ASSERT_TRUE (browser.loadPresetIntoProcessor (rig.folder.getChildFile ("Big/P03" + Globals::PresetExtention)));
    rig.reads.take();

    // The arrow rebuilds the tree around the folder, which shows its
    // sub-folders, and lists its presets: both from one read.
    browser.buttonClicked (&browser.nextButton);
    // Rebuilding the tree and filling the list must share a single read of Big.
    EXPECT_EQ (rig.reads.takeFor ("Big"), 1);
    EXPECT_EQ (browser.currentPresetFile.getFileNameWithoutExtension(), "P04");
    EXPECT_EQ (browser.presetList.getSelectedRow (0), 4);
    EXPECT_EQ (browser.listModel.getNumRows(), 12);
    EXPECT_EQ (rig.item ("Big").getNumSubItems(), 1);
    EXPECT_EQ (rig.item ("Big/Inner").folder, rig.folder.getChildFile ("Big/Inner"));

    // The list's down key also steps through presets, and it too reads Big once.
    browser.presetList.keyPressed (key (juce::KeyPress::downKey));
    EXPECT_EQ (rig.reads.takeFor ("Big"), 1);
    EXPECT_EQ (browser.currentPresetFile.getFileNameWithoutExtension(), "P05");

    // What one step read is not kept: a preset added since shows at the next.
    rig.preset ("Big/P05b", -40.0f);
    rig.reads.take();
    browser.buttonClicked (&browser.nextButton);
    EXPECT_EQ (rig.reads.takeFor ("Big"), 1);
    EXPECT_EQ (browser.listModel.getNumRows(), 13);
    EXPECT_EQ (browser.currentPresetFile.getFileNameWithoutExtension(), "P05b");
}

TEST (PresetBrowserListing, PaintingAndPointingReadNoFolder)
{
    ListingRig rig;
    auto& browser = *rig.browser;
    // Other is collapsed so that painting and hovering cover both open and closed rows.
    rig.item ("Other").setOpen (false);
    rig.press (rig.item ("Big"));
    treetest::runPostedCalls();
    rig.reads.take();

    // Three rounds catch any read made by a second paint or a repeated hover rather than only the
    // first.
    for (int i = 0; i < 3; ++i)
    {
        browser.tree.createComponentSnapshot (browser.tree.getLocalBounds(), true, 1.0f);
        browser.presetList.createComponentSnapshot (browser.presetList.getLocalBounds(), true, 1.0f);

        for (auto* row : { &rig.item ("Big"), &rig.item ("Big/Inner"), &rig.item ("Other") })
        {
            const auto area = row->getItemPosition (true);
            browser.tree.getViewport()->getViewedComponent()->mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                                                                                           area.getCentre().toFloat(), {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                                                                           &browser.tree, &browser.tree, juce::Time(), {}, juce::Time(), 1, false));
        }
    }

    EXPECT_TRUE (rig.reads.take().empty());
    // These answers must come from what the tree already knows, since no read happened: Big holds
    // Inner, while Inner and Other have no sub-folders.
    EXPECT_TRUE (rig.item ("Big").mightContainSubItems());
    EXPECT_FALSE (rig.item ("Big/Inner").mightContainSubItems());
    EXPECT_FALSE (rig.item ("Other").mightContainSubItems());
}
