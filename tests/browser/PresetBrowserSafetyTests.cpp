/*
 * Checks that preset-browser file operations keep data when file steps fail, that links inside the
 * preset folder which lead out behave as empty and take no writes, and that outside favourites and
 * the default preset are guarded. SafetyRig extends BrowserRig with a Set folder holding two
 * presets and a sub-folder, plus an empty Other folder, and opens the browser on Set. Faults come
 * from a scoped FileFaults object whose predicate decides, for each platform FileStep and file,
 * whether that step fails. Drags are built as SourceDetails that carry a description object.
 */
#include "support/FileFaults.h"
#include "PresetBrowserFixture.h"
#include "support/MessagePump.h"

#include "platform/FolderLinks.h"
#include "platform/Trash.h"
#include "presets/PresetOperations.h"

using namespace browsertest;

namespace
{
    using Box = testenv::MessageBoxRecorder::Box;
    using Boxes = std::vector<Box>;
    using platform::FileStep;

    // Builds drag details whose description is a DynamicObject with a kind and one named property;
    // the var takes over the released object, and no source component is given.
    juce::DragAndDropTarget::SourceDetails drag (const char* kind, const juce::String& property, const juce::var& value)
    {
        auto description = std::make_unique<juce::DynamicObject>();
        description->setProperty ("kind", kind);
        description->setProperty (property, value);
        return { juce::var (description.release()), nullptr, {} };
    }

    juce::DragAndDropTarget::SourceDetails folderDrag (const juce::File& folder)
    {
        // A folder drag carries kind "dir" and the folder's full path.
        return drag ("dir", "path", folder.getFullPathName());
    }

    // The browser over Set (A, B and a sub-folder) and an empty Other.
    struct SafetyRig : BrowserRig
    {
        SafetyRig()
        {
            // The presets are written with different thresholds, so their bytes differ.
            a = preset ("Set/A", -10.0f);
            b = preset ("Set/B", -20.0f);
            preset ("Set/Sub/C", -30.0f);
            set = folder.getChildFile ("Set");
            other = folder.getChildFile ("Other");
            other.createDirectory();
            open();
            show (set);
        }

        MTreeViewItem& itemFor (const juce::File& shown)
        {
            // The tree is rebuilt so that the folder has an item, which is then looked up; the
            // expectation reports the path if none is found.
            browser->rebuildTree (shown);
            auto* item = MPresetManager::findItemForDir (browser->tree.getRootItem(), shown);
            EXPECT_NE (item, nullptr) << shown.getFullPathName();
            return *item;
        }

        juce::File a, b, set, other;
    };
}

//==============================================================================
TEST (PresetBrowserSafety, FailuresHalfwayKeepEveryByteAndTheBoxSaysWhatHappened)
{
    const juce::String keptInBoth = PresetOperations::keptInBothMessage;

    // Each case pairs a fault predicate with the action that meets it and the single box expected.
    // The predicate gets a per-case removal counter, so it can let earlier removals pass and fail
    // a later one.
    const struct
    {
        const char* name;
        std::function<bool (FileStep, const juce::File&, SafetyRig&, int&)> fault;
        std::function<void (SafetyRig&)> act;
        Box box;
    } cases[] = {
        { "paste across volumes",
          [] (FileStep step, const juce::File& item, SafetyRig& rig, int& removals) {
              // With Set reported as lying on another volume, the second removal fails partway
              // through the paste.
              return (step == FileStep::crossVolume && item == rig.set) || (step == FileStep::remove && ++removals == 2);
          },
          [] (SafetyRig& rig) {
              rig.browser->presetList.deselectAllRows();
              rig.browser->cutSelected();
              rig.show (rig.other);
              rig.browser->pasteIntoCurrentFolder();
          },
          { "Paste Folder", keptInBoth } },
        { "drop across volumes",
          [] (FileStep step, const juce::File& item, SafetyRig& rig, int& removals) {
              // The drop onto Other's tree item uses the same volume fault but fails the third
              // removal instead.
              return (step == FileStep::crossVolume && item == rig.set) || (step == FileStep::remove && ++removals == 3);
          },
          [] (SafetyRig& rig) { rig.itemFor (rig.other).itemDropped (folderDrag (rig.set), 0); },
          { "Move Folder", keptInBoth } },
        { "permanent delete",
          [] (FileStep step, const juce::File&, SafetyRig&, int& removals) {
              // Moving to the Trash fails, and the second removal fails too, so the permanent
              // delete takes exactly one entry and then stops.
              return step == FileStep::trash || (step == FileStep::remove && ++removals == 2);
          },
          [] (SafetyRig& rig) {
              // No Trash takes it: the user says yes to the permanent delete.
              rig.boxes.answer = true;
              rig.browser->presetList.deselectAllRows();
              rig.browser->deleteButton.onClick();
              rig.browser->deleteConfirmPanel.onConfirm();
              EXPECT_EQ (rig.boxes.questions.size(), 1u);
          },
          { "Delete Folder", "Some items in 'Set' were deleted; what could not be deleted is still there." } },
        { "overwrite renamed late",
          [] (FileStep step, const juce::File& item, SafetyRig&, int&) {
              // Only the rename of a temporary-named file fails, so the overwrite fails at its
              // last step.
              return step == FileStep::rename && platform::isTemporaryName (item.getFileName());
          },
          [] (SafetyRig& rig) {
              rig.select (rig.a);
              rig.browser->saveButton.onClick();
              rig.browser->saveConfirmPanel.onConfirm();
          },
          { "Error whilst saving", "Couldn't overwrite the selected preset!" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SafetyRig rig;
        // A threshold unlike any preset's means that a save would write bytes that differ from the
        // originals.
        rig.setThreshold (-44.0f);
        const auto before = contentsOf (rig.set);
        // The counter starts at zero for each case, so removals are counted from that case's first
        // one.
        int removals = 0;
        {
            // Faults are active only inside this block; the checks below run without them.
            testenv::FileFaults faults ([&] (FileStep step, const juce::File& item) { return c.fault (step, item, rig, removals); });
            c.act (rig);
        }

        EXPECT_EQ (rig.boxes.boxes, (Boxes { c.box })) << c.name;

        // A delete the user asked for takes what it could; everything else keeps every byte.
        if (c.box.first == "Delete Folder")
            EXPECT_EQ (contentsOf (rig.set).size(), before.size() - 1);
        else
            expectEveryByteSomewhere (before, { rig.set, rig.other.getChildFile ("Set") });

        // What is left where it was is untouched, and no temporary file shows.
        for (const auto& [path, bytes] : contentsOf (rig.set))
        {
            EXPECT_EQ (before.at (path), bytes) << c.name << ": " << path;
            // Paths are relative and separated by '/', so only the final segment is tested for a
            // leading dot.
            EXPECT_FALSE (path.containsChar ('/') ? path.fromLastOccurrenceOf ("/", false, false).startsWith (".") : path.startsWith (".")) << path;
        }
    }
}

//==============================================================================
// Links inside the preset folder: three leading out (to "/", to the home folder,
// to a sibling folder) and two that stay in (directly, and out and back again).
TEST (PresetBrowserSafety, ALinkLeadingOutIsAnEmptyDeadEndAndNothingOutsideChanges)
{
    const struct
    {
        const char* name;
        std::function<juce::File (const juce::File& presets, const juce::File& outside)> target;
        bool inside;
        // Where the link ends up, links followed: what a write through it would reach.
        std::function<juce::File (const juce::File& presets, const juce::File& outside)> leadsTo;
    } cases[] = {
        { "ToRoot", [] (const juce::File&, const juce::File&) { return juce::File ("/"); }, false,
          [] (const juce::File&, const juce::File&) { return juce::File ("/"); } },
        { "ToHome", [] (const juce::File&, const juce::File&) { return juce::File (testenv::temporaryHome()); }, false,
          [] (const juce::File&, const juce::File&) { return juce::File (testenv::temporaryHome()); } },
        { "ToSibling", [] (const juce::File&, const juce::File& outside) { return outside; }, false,
          [] (const juce::File&, const juce::File& outside) { return outside; } },
        { "Inner", [] (const juce::File& presets, const juce::File&) { return presets.getChildFile ("Real"); }, true,
          [] (const juce::File& presets, const juce::File&) { return presets.getChildFile ("Real"); } },
        { "Chain", [] (const juce::File& presets, const juce::File& outside) {
             // Chain links Real to Back, which lies outside, and the preset-folder link then
             // points at Back, so the link leaves the folder and re-enters it; it leads to Real.
             const auto back = outside.getChildFile ("Back");
             presets.getChildFile ("Real").createSymbolicLink (back, true);
             return back; },
          true, [] (const juce::File& presets, const juce::File&) { return presets.getChildFile ("Real"); } },
    };

    for (const auto& c : cases)
    {
        SafetyRig rig;
        const auto outside = freshFolder ("outside");
        writeFile (outside, "o.R46Preset", "outside preset");
        writeFile (outside, "Deep/d.R46Preset", "deep outside preset");
        // Real holds one preset, which is the single row an inside link must list.
        writeFile (rig.folder, "Real/r.R46Preset", "real");
        const auto link = rig.folder.getChildFile (c.name);
        ASSERT_TRUE (c.target (rig.folder, outside).createSymbolicLink (link, true)) << c.name;

        const auto leadsTo = c.leadsTo (rig.folder, outside);
        const auto outsideBefore = contentsOf (outside);
        const auto madeThrough = [&] (const char* name) { return leadsTo.getChildFile (name).exists(); };
        // None of these names may exist beforehand, so finding one later means the browser made it
        // through the link.
        ASSERT_FALSE (madeThrough ("New Folder") || madeThrough ("Through.R46Preset") || madeThrough ("A.R46Preset")
                      || madeThrough ("B.R46Preset"))
            << c.name;

        // List and select.
        rig.show (link);
        EXPECT_EQ (rig.browser->listModel.getNumRows(), c.inside ? 1 : 0) << c.name;

        // Drops, from the system and from the list.
        auto& item = rig.itemFor (link);
        EXPECT_EQ (item.isInterestedInFileDrag ({ outside.getChildFile ("o.R46Preset").getFullPathName() }), c.inside) << c.name;
        EXPECT_EQ (item.isInterestedInDragSource (presetDrag (rig.b)), c.inside) << c.name;
        // Dropping B moves it only when the link stays inside; otherwise B remains where it was.
        item.itemDropped (presetDrag (rig.b), 0);
        EXPECT_EQ (rig.b.existsAsFile(), ! c.inside) << c.name;

        // New folder and save as.
        rig.show (link);
        rig.browser->newFolderButton.onClick();
        // The rename panel opened by the new-folder button is dismissed before the save-as.
        rig.browser->renamePanel.setVisible (false);
        rig.show (link);
        rig.browser->saveAsPanel.onConfirm ("Through");
        EXPECT_EQ (madeThrough ("New Folder"), c.inside) << c.name;
        EXPECT_EQ (madeThrough ("Through.R46Preset"), c.inside) << c.name;

        // Cut and paste.
        rig.show (rig.set);
        rig.select (rig.a);
        rig.browser->cutSelected();
        rig.show (link);
        rig.browser->pasteIntoCurrentFolder();
        EXPECT_EQ (madeThrough ("A.R46Preset"), c.inside) << c.name;
        EXPECT_EQ (rig.a.existsAsFile(), ! c.inside) << c.name;

        // Save over a row of the listed folder (none outside).
        rig.show (link);
        // Outside links list no rows, so for them row 0 selects nothing.
        rig.browser->presetList.selectRow (0);
        rig.browser->saveCurrentPreset();

        // Rename and delete act on the link itself, never on what it leads to.
        rig.show (link);
        rig.browser->presetList.deselectAllRows();
        rig.browser->renameButton.onClick();
        rig.browser->renamePanel.onConfirm ("Renamed");
        const auto renamed = rig.folder.getChildFile ("Renamed");
        EXPECT_TRUE (renamed.isSymbolicLink()) << c.name;
        rig.browser->presetList.deselectAllRows();
        rig.browser->deleteButton.onClick();
        rig.browser->deleteConfirmPanel.onConfirm();
        // After the delete nothing occupies the link's path, yet the directory it led to remains.
        EXPECT_FALSE (platform::isOccupied (renamed)) << c.name;
        EXPECT_TRUE (leadsTo.isDirectory()) << c.name;

        if (c.inside)
        {
            EXPECT_TRUE (rig.folder.getChildFile ("Real/r.R46Preset").existsAsFile()) << c.name;
            continue;
        }

        EXPECT_EQ (contentsOf (outside), outsideBefore) << c.name;

        // Each was checked absent first: a failure takes away what it made.
        for (const auto* made : { "New Folder", "Through.R46Preset", "A.R46Preset", "B.R46Preset" })
        {
            EXPECT_FALSE (madeThrough (made)) << c.name << ": " << made;

            // Anything made is removed, because the root and temporary-home targets are shared
            // with later cases.
            if (madeThrough (made))
                leadsTo.getChildFile (made).deleteRecursively();
        }

        // For an outside link only the save-as and the paste raise boxes; the other refused
        // operations raise none.
        const Boxes refused { { "Save Preset", "Destination folder is invalid." }, { "Paste", "Destination is not a folder." } };
        EXPECT_EQ (rig.boxes.boxes, refused) << c.name;
    }
}

TEST (PresetBrowserSafety, FavouritesOutsideAreListedButNeverWritten)
{
    SafetyRig rig;
    auto& browser = *rig.browser;
    const auto outside = freshFolder ("outside-favourites");
    // One favourite lies outside directly, and the other is reached through a link inside the
    // preset folder.
    const auto far = writeFile (outside, "Far.R46Preset", "far away");
    ASSERT_TRUE (outside.createSymbolicLink (rig.folder.getChildFile ("Away"), true));
    const auto throughLink = rig.folder.getChildFile ("Away/Far.R46Preset");

    for (const auto& favourite : { far, throughLink })
    {
        rig.boxes.boxes.clear();
        browser.listModel.setFavorite (favourite);
        browser.favoritesItem->setSelected (false, false);
        // Deselecting and then reselecting the favourites item shows the list with the new star in
        // it.
        browser.favoritesItem->setSelected (true, true);
        const int row = browser.listModel.indexOfFile (favourite);
        ASSERT_GE (row, 0);
        browser.presetList.selectRow (row);

        browser.saveButton.onClick();
        EXPECT_FALSE (browser.saveConfirmPanel.isVisible());
        // Cmd+S is consumed and gives the same error as the button, hence the two error boxes
        // expected below.
        EXPECT_TRUE (browser.keyPressed (key ('s', command)));

        // Nor cut, renamed or deleted from here.
        browser.cutSelected();
        browser.renameButton.onClick();
        browser.deleteButton.onClick();

        const Box error { "Error whilst saving", "Couldn't overwrite the selected preset!" };
        EXPECT_EQ (rig.boxes.boxes, (Boxes { error, error }));
        EXPECT_FALSE (browser.hasCutItem);
        EXPECT_FALSE (browser.renamePanel.isVisible());
        EXPECT_FALSE (browser.deleteConfirmPanel.isVisible());
        EXPECT_EQ (far.loadFileAsString(), "far away");
        // The star is removed before the next round, so each round starts with only one favourite.
        browser.listModel.clearFavorite (favourite);
    }
}

TEST (PresetBrowserSafety, StarsFromTwoBrowsersOfOneProcessAllSurvive)
{
    SafetyRig rig;
    auto& first = *rig.browser;
    // A second browser runs on the same processor.
    auto second = std::make_unique<MPresetManager> (*rig.processor);

    first.listModel.setFavorite (rig.a);
    second->listModel.setFavorite (rig.b);
    first.listModel.setFavorite (rig.set.getChildFile ("Sub/C.R46Preset"));
    // Starring and unstarring alternate between the two browsers, and no change may overwrite the
    // other browser's.
    second->listModel.clearFavorite (rig.a);

    // Each open browser shows the other's change once it is told.
    EXPECT_TRUE (testpump::until ([&] { return first.listModel.isFavorite (rig.b) && ! first.listModel.isFavorite (rig.a); }));
    EXPECT_TRUE (second->listModel.isFavorite (rig.set.getChildFile ("Sub/C.R46Preset")));

    second.reset();
    rig.browser.reset();

    // Built after both others are destroyed, this browser must read B and C, with A left
    // unstarred.
    MPresetManager third (*rig.processor);
    EXPECT_EQ (third.listModel.favorites,
               juce::StringArray (rig.b.getFullPathName(), rig.set.getChildFile ("Sub/C.R46Preset").getFullPathName()));

    auto stored = BrowserSettings::open();
    EXPECT_EQ (BrowserSettings::readFavorites (*stored), third.listModel.favorites);
}

TEST (PresetBrowserSafety, TheDefaultPresetCannotBeCutOrPasted)
{
    SafetyRig rig;
    auto& browser = *rig.browser;
    const auto defaultPreset = rig.folder.getChildFile ("Default.R46Preset");
    // The rig's folder already holds a default preset.
    ASSERT_TRUE (defaultPreset.existsAsFile());
    const auto bytes = defaultPreset.loadFileAsString();

    rig.show (rig.folder);
    rig.select (defaultPreset);
    // Cmd+X is consumed but cuts nothing.
    EXPECT_TRUE (browser.keyPressed (key ('x', command)));
    EXPECT_FALSE (browser.hasCutItem);

    // A clipboard holding it all the same is refused like a drop.
    browser.cutItem = defaultPreset;
    browser.cutIsFolder = false;
    browser.hasCutItem = true;
    rig.show (rig.other);
    browser.pasteIntoCurrentFolder();

    EXPECT_EQ (defaultPreset.loadFileAsString(), bytes);
    EXPECT_FALSE (rig.other.getChildFile ("Default.R46Preset").exists());
    EXPECT_TRUE (rig.boxes.boxes.empty());
}
