/*
 * Gives folder items their part in drag and drop: the "dir" description they hand out, parsing of
 * "dir" and "files" descriptions, and the tests and actions for drops. takesDrops comes first in
 * every test and is checked again in both drop handlers before anything changes on disk.
 * containmentRoot, found by walking up the items, bounds every check and every copy or move. After
 * a drop the tree is re-read from disk, the target folder is reported, and one message box sums up
 * what went wrong.
 */
#include "browser/MTreeViewItem.h"

#include "platform/MessageBox.h"
#include "browser/FavoritesTreeItem.h"
#include "browser/MTreeView.h"
#include "presets/PresetListing.h"
#include "presets/PresetMoving.h"
#include "browser/PresetMoveListener.h"
#include "presets/PresetOperations.h"
#include "presets/PresetPaths.h"
#include "platform/UntrustedFile.h"

// A folder item takes presets dropped from the system (copied in), and folders
// and presets dragged inside the browser (moved, or copied with Shift). Nothing
// at the destination is ever replaced, and a drag naming anything outside the
// preset folder is refused.

namespace
{
    // Descriptions come from anywhere a drag can start: a path that is not
    // absolute names nothing.
    juce::File fileFromText (const juce::String& path)
    {
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

    juce::DynamicObject* describedKind (const juce::var& description, const char* kind)
    {
        auto* object = description.getDynamicObject();
        // Gives null for a var that is not an object or whose "kind" differs, so no other property
        // is read.
        return object != nullptr && object->getProperty ("kind").toString() == kind ? object : nullptr;
    }

    bool isImportable (const juce::File& file)
    {
        // Folders and presets with the default name are never taken, even with a preset extension.
        return platform::existsOnDisk (file) && ! platform::isFolder (file) && PresetListing::hasPresetExtension (file)
               && ! PresetListing::isDefaultName (file);
    }

    // From the system, what counts is the name the copy would get.
    bool isImportableFromOutside (const juce::File& file)
    {
        return platform::isRegularFile (file) && PresetOperations::importedName (file).isNotEmpty();
    }

    bool shiftIsDown()
    {
        return juce::ModifierKeys::currentModifiers.isShiftDown();
    }
}

bool MTreeViewItem::parseDirDrag (const juce::var& description, juce::File& folderOut)
{
    // Gives true even when "path" is missing or relative; folderOut is then an empty file, which
    // the caller must reject itself.
    auto* object = describedKind (description, "dir");

    if (object == nullptr)
        return false;

    folderOut = fileFromText (object->getProperty ("path").toString());
    return true;
}

bool MTreeViewItem::parseFilesDrag (const juce::var& description, juce::Array<juce::File>& filesOut)
{
    auto* object = describedKind (description, "files");

    if (object == nullptr)
        return false;

    // Cleared only once the kind matches. Relative entries still count as empty files, so a true
    // result can hold files that name nothing, and canTake has to refuse them.
    filesOut.clear();

    if (const auto* paths = object->getProperty ("paths").getArray())
        for (const auto& path : *paths)
            filesOut.add (fileFromText (path.toString()));

    return ! filesOut.isEmpty();
}

//==============================================================================
// The preset folder is the folder of the topmost item that stands for one (the
// invisible root above it stands for none).
juce::File MTreeViewItem::containmentRoot() const
{
    // Under the invisible root, with presets, presets/a and presets/a/b, an item for b climbs to
    // the presets item and stops, since the item above it has an empty path.
    const auto* top = this;

    while (top->parentItem != nullptr && top->parentItem->folder.getFullPathName().isNotEmpty())
        top = top->parentItem;

    return top->folder;
}

// The favourites node stands for a folder that is not on disk; a real folder of
// that name must not turn it into a drop target.
bool MTreeViewItem::takesDrops() const
{
    return dynamic_cast<const FavoritesTreeItem*> (this) == nullptr && platform::isFolder (folder)
           && PresetPaths::isInside (containmentRoot(), folder);
}

bool MTreeViewItem::canTake (const juce::File& preset) const
{
    return isImportable (preset) && PresetPaths::holdsItem (containmentRoot(), preset);
}

void MTreeViewItem::announceMove (const juce::File& from, const juce::File& to) const
{
    // A move is reported only when the view's parent component is a PresetMoveListener; otherwise
    // nobody hears of it.
    if (ownerView != nullptr)
        if (auto* listener = dynamic_cast<PresetMoveListener*> (ownerView->getParentComponent()))
            listener->presetOrFolderMoved (from, to);
}

// The tree shows the result later; the browser lists the folder at once.
void MTreeViewItem::showDropResult (const juce::File& target)
{
    // Copied first, so the callback stays alive even if the handler rebuilds the tree or replaces
    // this item's callback while it runs.
    const auto select = onSelect;
    refreshEntireTreeAsyncSelect (target);

    if (select)
        select (target);
}

//==============================================================================
juce::var MTreeViewItem::getDragSourceDescription()
{
    // A folder that is gone from disk cannot be dragged: the empty var starts no drag.
    if (! platform::isFolder (folder))
        return {};

    auto description = std::make_unique<juce::DynamicObject>();
    description->setProperty ("kind", "dir");
    description->setProperty ("path", folder.getFullPathName());
    return juce::var (description.release());
}

bool MTreeViewItem::isInterestedInFileDrag (const juce::StringArray& files)
{
    if (! takesDrops())
        return false;

    // One file that does not qualify refuses the whole drop. An empty list is accepted.
    for (const auto& path : files)
        if (! isImportableFromOutside (fileFromText (path)))
            return false;

    return true;
}

void MTreeViewItem::filesDropped (const juce::StringArray& files, int)
{
    if (! takesDrops())
        return;

    const auto target = folder;
    bool failed = false;

    // Each file is imported on its own; a failure does not stop the rest and is reported once at
    // the end.
    for (const auto& path : files)
    {
        const auto file = fileFromText (path);

        if (! PresetOperations::importInto (file, containmentRoot(), target))
            failed = true;
    }

    // The branch is re-read even when every import failed, since some files may have been copied.
    refreshWholeTreeAndSelect (target);

    if (failed)
        platform::showMessageBox ("Import Preset", "Some files could not be copied.");
}

bool MTreeViewItem::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details)
{
    if (! takesDrops())
        return false;

    const auto root = containmentRoot();
    juce::File dragged;
    juce::Array<juce::File> presets;

    // A "dir" description is settled here and never falls through to the "files" test.
    if (parseDirDrag (details.description, dragged))
    {
        // A folder never goes into itself or one of its own sub-folders.
        return platform::isFolder (dragged) && PresetPaths::holdsItem (root, dragged)
               && ! dragged.getFullPathName().equalsIgnoreCase (folder.getFullPathName())
               && ! folder.isAChildOf (dragged);
    }

    if (parseFilesDrag (details.description, presets))
    {
        for (const auto& preset : presets)
            if (! canTake (preset))
                return false;

        return true;
    }

    return false;
}

void MTreeViewItem::itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int)
{
    if (! isInterestedInDragSource (details))
        return;

    // Shift is read when the drop lands, not when the drag starts.
    const bool copy = shiftIsDown();
    const auto target = folder;
    juce::File dragged;
    juce::Array<juce::File> presets;

    if (parseDirDrag (details.description, dragged))
    {
        const auto moved = PresetMoving::drop (containmentRoot(), dragged, target, copy);

        // Nothing changed on disk, so the tree is not re-read.
        if (moved.outcome == PresetMoving::Outcome::nameTaken)
        {
            platform::showMessageBox ("Move Folder", "A folder with the same name already exists here.");
            return;
        }

        if (moved.outcome == PresetMoving::Outcome::failed)
        {
            const juce::String verb (copy ? "Copy" : "Move");
            platform::showMessageBox (verb + " Folder", verb + " failed. Check permissions or disk.");
            return;
        }

        // A copy leaves the source where it was, so only a move is announced.
        if (! copy)
            announceMove (dragged, moved.target);

        showDropResult (target);

        // The tree is refreshed and the move announced before this notice is shown.
        if (moved.outcome == PresetMoving::Outcome::keptInBoth)
            platform::showMessageBox ("Move Folder", PresetOperations::keptInBothMessage);

        return;
    }

    if (! parseFilesDrag (details.description, presets))
        return;

    bool failed = false, keptInBoth = false;

    // Each preset is dropped on its own, and a failure does not stop the ones after it.
    for (const auto& preset : presets)
    {
        const auto moved = PresetMoving::drop (containmentRoot(), preset, target, copy);
        const bool arrived = moved.outcome == PresetMoving::Outcome::done
                             || moved.outcome == PresetMoving::Outcome::keptInBoth;

        if (! arrived)
            failed = true;
        else if (! copy)
            announceMove (preset, moved.target);

        keptInBoth = keptInBoth || moved.outcome == PresetMoving::Outcome::keptInBoth;
    }

    showDropResult (target);

    // Only one box is shown: the kept-in-both notice wins over the failure message.
    if (keptInBoth)
        platform::showMessageBox ("Move Preset", PresetOperations::keptInBothMessage);
    else if (failed)
        platform::showMessageBox (copy ? "Copy Preset" : "Move Preset",
                                  juce::String ("Some files could not be ") + (copy ? "copied." : "moved."));
}
