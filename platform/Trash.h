#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
    /** The user's Trash. On Linux the freedesktop home Trash in the user's data
        folder (XDG_DATA_HOME, else ~/.local/share): the items in files/, a
        record of where each came from and when in info/<name>.trashinfo. */
    juce::File trashFolder();

    /** Moves the item (a folder with everything inside it) to the Trash; false
        when no Trash takes it, and the item is then where it was. */
    bool moveToTrash (const juce::File& item);

    /** The Trash, else a permanent delete that never follows links; false when
        both fail. A permanent delete that stopped halfway sets removedSome (if
        given): what it could not remove is still in place. */
    bool trashOrDelete (const juce::File& item, bool* removedSome = nullptr);
}
