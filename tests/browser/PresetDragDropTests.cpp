/*
 * Tests drag and drop on the preset browser's folder tree. Drags are described as DynamicObjects
 * of kind "dir" or "files", and the tests check which rows accept them, with and without Shift. A
 * plain drop moves and a Shift drop copies, folders or presets, and neither ever replaces an
 * existing entry; clashes and failures show up as recorded message boxes. System drops copy
 * presets in from outside, follow a link once and strip leading dots from names. Each test builds
 * a DropFixture that lays out a presets folder on disk and rebuilds the tree root from it, and
 * ShiftHeld sets the global modifier keys for its scope.
 */
#include "support/BrowserTestSupport.h"
#include "support/FileFaults.h"
#include "FolderTreeFixture.h"
#include "support/MessageBoxRecorder.h"

#include "browser/PresetMoveListener.h"

#include <unistd.h>

namespace
{
    using Details = juce::DragAndDropTarget::SourceDetails;

    // Builds the source details an internal folder drag carries: an object with kind "dir" and the
    // folder's full path, with no source component and a default position. The var takes ownership
    // of the released object.
    Details dirDrag (const juce::File& folder)
    {
        auto description = std::make_unique<juce::DynamicObject>();
        description->setProperty ("kind", "dir");
        description->setProperty ("path", folder.getFullPathName());
        return Details (juce::var (description.release()), nullptr, {});
    }

    // Builds a "files" drag whose "paths" property is a var array of full paths in the given
    // order; an empty list gives an empty array, which parseFilesDrag refuses.
    Details filesDrag (std::initializer_list<juce::File> files)
    {
        juce::Array<juce::var> paths;

        for (const auto& file : files)
            paths.add (file.getFullPathName());

        auto description = std::make_unique<juce::DynamicObject>();
        description->setProperty ("kind", "files");
        description->setProperty ("paths", paths);
        return Details (juce::var (description.release()), nullptr, {});
    }

    // Sets juce::ModifierKeys::currentModifiers to Shift alone or to nothing, so any code that
    // reads the current modifiers sees that state. The destructor always clears them, whatever was
    // held before, so nested instances do not restore an outer Shift.
    struct ShiftHeld
    {
        explicit ShiftHeld (bool held)
        {
            juce::ModifierKeys::currentModifiers = held ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys();
        }

        ~ShiftHeld() { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(); }
    };

    // Presets/A/Inner, Presets/B (holding "b.R46Preset" and its own "A"), Presets/C.
    struct DropFixture
    {
        // B/A gives B a child named A, so moving A into B clashes. C's own b.R46Preset makes
        // moving B's b into C clash. The tree member is built before this body runs, so the root's
        // children are cleared and reopened to pick up the folders written here.
        DropFixture()
        {
            treetest::makeFolders (presets, { "A/Inner", "B/A", "C" });
            browsertest::writeFile (presets, "A/a.R46Preset", "a");
            browsertest::writeFile (presets, "B/b.R46Preset", "b");
            browsertest::writeFile (presets, "C/b.R46Preset", "c's own b");
            tree.presetsRoot->clearSubItems();
            tree.presetsRoot->itemOpennessChanged (true);
        }

        // Walks from the presets row one '/'-separated name at a time using findChild, and names
        // the path in the failure message when nothing is found.
        MTreeViewItem& item (const char* path)
        {
            auto* found = presetsItem();
            juce::StringArray steps;
            steps.addTokens (path, "/", {});

            for (const auto& step : steps)
                found = treetest::findChild (*found, step);

            EXPECT_NE (found, nullptr) << path;
            return *found;
        }

        MTreeViewItem* presetsItem() { return tree.presetsRoot; }

        // Declared before the tree, which is built from it, so member order matters here.
        juce::File presets = treetest::makePresetFolder();
        treetest::BrowserTree tree { presets };
        testenv::MessageBoxRecorder boxes;
    };

    // Parent component for the tree in the move tests that records each reported move as "old name
    // -> new parent/new name". For example, moving A into C records "A -> C/A".
    struct MoveRecordingPanel : public juce::Component, public PresetMoveListener
    {
        void presetOrFolderMoved (const juce::File& from, const juce::File& to) override
        {
            moves.add (from.getFileName() + " -> " + to.getParentDirectory().getFileName() + "/" + to.getFileName());
        }

        juce::StringArray moves;
    };
}

// A folder row describes itself by absolute path and gives a void description once its folder is
// gone. parseDirDrag accepts a "dir" description even when its path is relative, but it then
// yields an empty File. Either parser refuses a description of the other kind.
TEST (PresetDragDrop, FoldersDescribeThemselvesAndDescriptionsParseOnlyAbsolutePaths)
{
    DropFixture f;
    const auto description = f.item ("A").getDragSourceDescription();
    EXPECT_EQ (description["kind"].toString(), "dir");
    EXPECT_EQ (description["path"].toString(), f.presets.getChildFile ("A").getFullPathName());

    // The row for C still exists in the tree, but its folder no longer exists on disk.
    f.presets.getChildFile ("C").deleteRecursively();
    EXPECT_TRUE (f.item ("C").getDragSourceDescription().isVoid());

    juce::File folder;
    EXPECT_TRUE (MTreeViewItem::parseDirDrag (description, folder));
    EXPECT_EQ (folder, f.presets.getChildFile ("A"));

    auto relative = std::make_unique<juce::DynamicObject>();
    relative->setProperty ("kind", "dir");
    relative->setProperty ("path", "A/../..");
    // The result is still true, yet the folder comes back empty, so a relative path can never name
    // a drop source.
    EXPECT_TRUE (MTreeViewItem::parseDirDrag (juce::var (relative.release()), folder));
    EXPECT_EQ (folder, juce::File());

    juce::Array<juce::File> files;
    EXPECT_FALSE (MTreeViewItem::parseFilesDrag (description, files));
    EXPECT_FALSE (MTreeViewItem::parseDirDrag (filesDrag ({}).description, folder));
    EXPECT_FALSE (MTreeViewItem::parseFilesDrag (filesDrag ({}).description, files));
    EXPECT_TRUE (MTreeViewItem::parseFilesDrag (filesDrag ({ f.presets.getChildFile ("B/b.R46Preset") }).description, files));
    EXPECT_EQ (files, juce::Array<juce::File> ({ f.presets.getChildFile ("B/b.R46Preset") }));
}

TEST (PresetDragDrop, WhichDragsAFolderItemAccepts)
{
    DropFixture f;
    const auto outside = browsertest::freshFolder ("drop-outside");
    browsertest::writeFile (outside, "o.R46Preset");
    browsertest::writeFile (f.presets, "B/dEfAuLt.R46Preset");
    browsertest::writeFile (f.presets, "B/x.r46preset");
    browsertest::writeFile (f.presets, "B/notes.txt");
    f.presets.getChildFile ("FAV").createDirectory();

    const auto a = f.presets.getChildFile ("A");
    const auto b = [&] (const char* name) { return f.presets.getChildFile ("B").getChildFile (name); };

    // Each case gives the target row path, the drag and whether the row should accept it. A folder
    // is refused on itself, on its own descendant, from outside the presets, as the presets root
    // itself, or when it is missing. A files drag is refused whole if any file is named Default in
    // any case, is not a preset, or lies outside the presets. A lower-case extension is still
    // accepted. Plain text is refused.
    const struct
    {
        const char* target;
        Details drag;
        bool accepted;
    } cases[] = {
        { "C", dirDrag (a), true },
        { "A", dirDrag (a), false },
        { "A/Inner", dirDrag (a), false },
        { "C", dirDrag (outside), false },
        { "C", dirDrag (f.presets), false },
        { "C", dirDrag (f.presets.getChildFile ("Gone")), false },
        { "C", filesDrag ({ b ("b.R46Preset"), b ("x.r46preset") }), true },
        { "C", filesDrag ({ b ("b.R46Preset"), b ("dEfAuLt.R46Preset") }), false },
        { "C", filesDrag ({ b ("notes.txt") }), false },
        { "C", filesDrag ({ outside.getChildFile ("o.R46Preset") }), false },
        { "C", Details ("plain text", nullptr, {}), false },
    };

    // The same answers must hold with Shift up and with Shift down, so whether a drop moves or
    // copies never changes what a row accepts.
    for (const bool shift : { false, true })
    {
        ShiftHeld held (shift);

        for (const auto& c : cases)
            EXPECT_EQ (f.item (c.target).isInterestedInDragSource (c.drag), c.accepted)
                << c.target << " " << juce::JSON::toString (c.drag.description, true) << " shift " << shift;

        // Neither the favourites row nor the super root takes internal drags of either kind.
        EXPECT_FALSE (f.tree.favorites->isInterestedInDragSource (dirDrag (a)));
        EXPECT_FALSE (f.tree.favorites->isInterestedInDragSource (filesDrag ({ b ("b.R46Preset") })));
        EXPECT_FALSE (f.tree.superRoot->isInterestedInDragSource (dirDrag (a)));
    }

    // The favourites row refuses a system file drag as well.
    EXPECT_FALSE (f.tree.favorites->isInterestedInFileDrag ({ outside.getChildFile ("o.R46Preset").getFullPathName() }));
}

TEST (PresetDragDrop, FolderDropsMoveOrCopyAndNeverReplace)
{
    DropFixture f;
    MoveRecordingPanel panel;
    panel.addAndMakeVisible (f.tree.tree);
    const auto a = f.presets.getChildFile ("A");

    // B already holds a folder named A, so the move is refused with a box and nothing changes on
    // disk.
    f.item ("B").itemDropped (dirDrag (a), 0);
    EXPECT_EQ (f.boxes.boxes, (std::vector<testenv::MessageBoxRecorder::Box> { { "Move Folder", "A folder with the same name already exists here." } }));
    {
        ShiftHeld held (true);
        // The copy clashes with B/A the same way, and its box is still titled "Move Folder".
        f.item ("B").itemDropped (dirDrag (a), 0);
    }
    EXPECT_EQ (f.boxes.boxes.size(), 2u);
    EXPECT_EQ (f.boxes.boxes.back().first, "Move Folder");
    EXPECT_FALSE (f.presets.getChildFile ("B/A/a.R46Preset").exists());

    {
        // FileFaults makes the move and copy steps fail while it lives. The plain drop then
        // reports a failed move and the Shift drop a failed copy; A stays intact and no selection
        // is recorded.
        testenv::FileFaults faults ({ platform::FileStep::move, platform::FileStep::copy });
        f.item ("C").itemDropped (dirDrag (a), 0);
        // ShiftHeld is destroyed before the faults, in reverse declaration order, so both drops
        // above run with the faults in force.
        ShiftHeld held (true);
        f.item ("C").itemDropped (dirDrag (a), 0);
    }
    EXPECT_EQ (f.boxes.boxes[2], testenv::MessageBoxRecorder::Box ("Move Folder", "Move failed. Check permissions or disk."));
    EXPECT_EQ (f.boxes.boxes[3], testenv::MessageBoxRecorder::Box ("Copy Folder", "Copy failed. Check permissions or disk."));
    EXPECT_TRUE (a.getChildFile ("a.R46Preset").existsAsFile());
    EXPECT_TRUE (f.tree.selections.isEmpty());

    {
        // A successful copy leaves the source and its Inner folder in place. The copy is then
        // deleted so the following move meets no clash.
        ShiftHeld held (true);
        f.item ("C").itemDropped (dirDrag (a), 0);
    }
    EXPECT_EQ (f.presets.getChildFile ("C/A/a.R46Preset").loadFileAsString(), "a");
    EXPECT_TRUE (a.getChildFile ("Inner").isDirectory());
    f.presets.getChildFile ("C/A").deleteRecursively();

    // A successful move removes A, selects C twice, reports one move to the panel and adds no box:
    // the count stays at four.
    f.item ("C").itemDropped (dirDrag (a), 0);
    EXPECT_FALSE (a.exists());
    EXPECT_EQ (f.presets.getChildFile ("C/A/a.R46Preset").loadFileAsString(), "a");
    const auto c = f.presets.getChildFile ("C").getFullPathName();
    EXPECT_EQ (f.tree.selections.joinIntoString (","), c + "," + c);
    EXPECT_EQ (panel.moves, juce::StringArray ({ "A -> C/A" }));
    EXPECT_EQ (f.boxes.boxes.size(), 4u);

    // The tree shows the moved folder under C only after the posted calls have run.
    treetest::runPostedCalls();
    EXPECT_NE (treetest::findChild (*treetest::findChild (*f.presetsItem(), "C"), "A"), nullptr);
    panel.removeChildComponent (&f.tree.tree);
}

TEST (PresetDragDrop, PresetDropsMoveOrCopyEachFileAndReportTheClashes)
{
    DropFixture f;
    MoveRecordingPanel panel;
    panel.addAndMakeVisible (f.tree.tree);
    const auto b = f.presets.getChildFile ("B/b.R46Preset");
    const auto a = f.presets.getChildFile ("A/a.R46Preset");

    // A preset dropped on its own folder clashes with itself, for a move and for a copy alike, yet
    // each drop still records a selection, hence size two.
    f.item ("B").itemDropped (filesDrag ({ b }), 0);
    {
        ShiftHeld held (true);
        f.item ("B").itemDropped (filesDrag ({ b }), 0);
    }
    EXPECT_EQ (f.boxes.boxes, (std::vector<testenv::MessageBoxRecorder::Box> { { "Move Preset", "Some files could not be moved." }, { "Copy Preset", "Some files could not be copied." } }));
    EXPECT_EQ (f.tree.selections.size(), 2);

    // a moves into C while b clashes with C's own b. One "Move Preset" box reports the clash, both
    // b files keep their contents and the panel hears only of a.
    f.item ("C").itemDropped (filesDrag ({ a, b }), 0);
    EXPECT_EQ (f.boxes.boxes.size(), 3u);
    EXPECT_EQ (f.boxes.boxes.back().first, "Move Preset");
    EXPECT_EQ (f.presets.getChildFile ("C/a.R46Preset").loadFileAsString(), "a");
    EXPECT_FALSE (a.exists());
    EXPECT_EQ (f.presets.getChildFile ("C/b.R46Preset").loadFileAsString(), "c's own b");
    EXPECT_EQ (b.loadFileAsString(), "b");
    EXPECT_EQ (panel.moves, juce::StringArray ({ "a.R46Preset -> C/a.R46Preset" }));

    {
        // a was moved out of A, so copying it back meets no clash: the copy succeeds, the source
        // stays and no box is added.
        ShiftHeld held (true);
        f.item ("A").itemDropped (filesDrag ({ f.presets.getChildFile ("C/a.R46Preset") }), 0);
    }
    EXPECT_EQ (a.loadFileAsString(), "a");
    EXPECT_TRUE (f.presets.getChildFile ("C/a.R46Preset").existsAsFile());
    EXPECT_EQ (f.boxes.boxes.size(), 3u);
    panel.removeChildComponent (&f.tree.tree);
}

// System file drops are checked by path alone. Any folder, Default name, non-preset or relative
// path in the list refuses the whole drop, while an empty list is accepted. A drop copies each
// preset into the row's folder, keeps existing files and the sources, shows one box for all
// clashes and selects the target folder once.
TEST (PresetDragDrop, SystemDropsCopyPresetsInWithoutReplacingAny)
{
    DropFixture f;
    const auto outside = browsertest::freshFolder ("import-source");
    const auto one = browsertest::writeFile (outside, "one.R46Preset", "one");
    const auto two = browsertest::writeFile (outside, "Two.r46preset", "two");
    const auto clash = browsertest::writeFile (outside, "b.R46Preset", "newcomer");
    juce::StringArray paths;
    paths.add (one.getFullPathName());
    paths.add (two.getFullPathName());
    paths.add (clash.getFullPathName());

    auto& target = f.item ("B");
    EXPECT_TRUE (target.isInterestedInFileDrag (paths));
    EXPECT_TRUE (target.isInterestedInFileDrag ({}));
    EXPECT_FALSE (target.isInterestedInFileDrag ({ one.getFullPathName(), outside.getFullPathName() }));
    EXPECT_FALSE (target.isInterestedInFileDrag ({ browsertest::writeFile (outside, "DEFAULT.R46Preset").getFullPathName() }));
    EXPECT_FALSE (target.isInterestedInFileDrag ({ browsertest::writeFile (outside, "x.wav").getFullPathName() }));
    EXPECT_FALSE (target.isInterestedInFileDrag ({ "relative.R46Preset" }));

    target.filesDropped (paths, 0);
    const auto b = f.presets.getChildFile ("B");
    EXPECT_EQ (b.getChildFile ("one.R46Preset").loadFileAsString(), "one");
    EXPECT_EQ (b.getChildFile ("Two.r46preset").loadFileAsString(), "two");
    EXPECT_EQ (b.getChildFile ("b.R46Preset").loadFileAsString(), "b");
    EXPECT_TRUE (one.existsAsFile());
    EXPECT_EQ (f.boxes.boxes, (std::vector<testenv::MessageBoxRecorder::Box> { { "Import Preset", "Some files could not be copied." } }));
    EXPECT_EQ (f.tree.selections.joinIntoString (","), b.getFullPathName());
}

TEST (PresetDragDrop, SystemDropsCopyWhatALinkLeadsToAndStripLeadingDots)
{
    DropFixture f;
    const auto outside = browsertest::freshFolder ("import-links");
    browsertest::writeFile (outside, "real/content.R46Preset", "content");
    const auto linked = outside.getChildFile ("linked.R46Preset");
    // The relative target resolves against the link's own folder, so linked.R46Preset leads to
    // real/content.R46Preset.
    ASSERT_EQ (::symlink ("real/content.R46Preset", linked.getFullPathName().toRawUTF8()), 0);
    const auto linkToLink = outside.getChildFile ("twice.R46Preset");
    // twice.R46Preset is created as a link that leads to the link above.
    ASSERT_TRUE (linked.createSymbolicLink (linkToLink, true));
    const auto dotted = browsertest::writeFile (outside, "..dotted.R46Preset", "dotted");

    auto& target = f.item ("C");
    const auto c = f.presets.getChildFile ("C");

    // Nothing is left once the dots go, or only the Default preset's name.
    for (const auto* refused : { ".R46Preset", "..Default.R46Preset", "....r46preset" })
        EXPECT_FALSE (target.isInterestedInFileDrag ({ browsertest::writeFile (outside, refused).getFullPathName() })) << refused;

    // The drop copies what a link leads to as a regular file named after the link. The dotted name
    // arrives with its leading dots removed while the source stays. The link to a link is the only
    // file refused, so there is one box.
    const juce::StringArray paths { linked.getFullPathName(), dotted.getFullPathName(), linkToLink.getFullPathName() };
    ASSERT_TRUE (target.isInterestedInFileDrag (paths));
    target.filesDropped (paths, 0);

    const auto copied = c.getChildFile ("linked.R46Preset");
    EXPECT_FALSE (copied.isSymbolicLink());
    EXPECT_EQ (copied.loadFileAsString(), "content");
    EXPECT_EQ (c.getChildFile ("dotted.R46Preset").loadFileAsString(), "dotted");
    EXPECT_TRUE (dotted.existsAsFile());

    // A link is followed once: one to another link is not copied.
    EXPECT_FALSE (c.getChildFile ("twice.R46Preset").exists());
    EXPECT_EQ (f.boxes.boxes, (std::vector<testenv::MessageBoxRecorder::Box> { { "Import Preset", "Some files could not be copied." } }));
}

// The presets folder's own row, open with its sub-folders, takes a folder
// dropped anywhere on it, as Ctrl+X and Ctrl+V to it would move it there.
TEST (PresetDragDrop, AFolderDroppedOnThePresetsRowMovesToTheTop)
{
    DropFixture f;
    auto& presets = *f.presetsItem();
    // The root must be open with sub-items so that its row sits above its children's rows, which
    // the drop position test below relies on.
    ASSERT_TRUE (presets.isOpen());
    ASSERT_GT (presets.getNumSubItems(), 0);

    const auto inner = f.presets.getChildFile ("A/Inner");
    const auto row = presets.getItemPosition (true);

    // The top, middle and bottom of the root's row, 40 pixels in, must each resolve to the root
    // itself as the drop item rather than to a gap between its children.
    for (const auto y : { row.getY() + 1, row.getCentreY(), row.getBottom() - 1 })
    {
        auto details = dirDrag (inner);
        details.localPosition = { row.getX() + 40, y };
        EXPECT_EQ (f.tree.tree.getInsertPosition (details.localPosition, {}, details).item, &presets) << y;
    }

    auto details = dirDrag (inner);
    details.localPosition = f.tree.rowCentre (presets);
    f.tree.tree.itemDragEnter (details);
    // Entering the drag must add a child component to the tree for the drop highlight.
    EXPECT_GT (f.tree.tree.getNumChildComponents(), 1) << "the row shows the drop highlight";
    f.tree.tree.itemDropped (details);
    // The move lands on disk only after the posted calls have run; no message box may appear.
    treetest::runPostedCalls();

    EXPECT_TRUE (f.presets.getChildFile ("Inner").isDirectory());
    EXPECT_FALSE (inner.exists());
    EXPECT_TRUE (f.boxes.boxes.empty());
}
