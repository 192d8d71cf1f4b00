#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
    /** The user's home Trash. On Linux the freedesktop home Trash in the
        user's data folder (XDG_DATA_HOME, else ~/.local/share): the items in
        files/, a record of where each came from and when in
        info/<name>.trashinfo. */
    juce::File trashFolder();

    /** Moves the item (a folder with everything inside it) to the Trash of its
        own file system: the home Trash for the home file system, else on the
        file system's top folder .Trash/<uid> (where .Trash is a real folder
        with the sticky bit) or .Trash-<uid>. False when no Trash takes it, and
        the item is then where it was; so is a folder that is, or holds, the
        root of another file system. The form with within reaches the item
        from within down without following links. */
    bool moveToTrash (const juce::File& item);
    bool moveToTrash (const juce::File& within, const juce::File& item);

    /** The roots of other file systems at or below the item, reached from
        within down (links never followed, nothing below a root searched). */
    juce::Array<juce::File> mountPointsIn (const juce::File& within, const juce::File& item);

    /** The Trash, else a permanent delete that never follows links; false when
        both fail. A permanent delete that stopped halfway sets removedSome (if
        given): what it could not remove is still in place. */
    bool trashOrDelete (const juce::File& item, bool* removedSome = nullptr);
}
