#pragma once

#include <juce_core/juce_core.h>

/** Decides what the preset browser may touch on disk. Every folder the browser
    lists or writes into passes through isInside first, and every item it
    renames, moves, overwrites or deletes through holdsItem, so a name typed by
    the user, a favourite from the settings file, a folder link or a path inside
    a dropped description can never reach outside the preset folder.

    The "." and ".." steps are resolved on the text of the path, before the
    file system sees it: "Presets/../x" is outside even though it starts with
    the folder's path. Then the real locations are compared, every link
    followed: a folder link inside that leads out of the preset folder is
    outside, and one that leads back into it is inside. */
namespace PresetPaths
{
    /** The absolute file that path names: an absolute path as it stands, a
        relative one counted from folder, with "." and ".." steps resolved (a
        ".." at the root stays at the root). Empty when path or folder is empty. */
    juce::File resolve (const juce::File& folder, const juce::String& path);

    /** True when path, resolved as above, really is the preset folder itself or
        lies anywhere below it: what may be listed or written into. A path
        through a dangling or looping link is outside. Callers that must never
        act on the folder itself (deleting or renaming it) compare with it as well. */
    bool isInside (const juce::File& presetsFolder, const juce::String& path);

    /** The same for a file object: its full path is what an operation would touch. */
    bool isInside (const juce::File& presetsFolder, const juce::File& file);

    /** True when the item itself may be renamed, moved, overwritten or deleted:
        the folder holding it really lies inside. A link in there is handled as
        the link, whatever it leads to; the preset folder itself counts too. */
    bool holdsItem (const juce::File& presetsFolder, const juce::File& item);
}
