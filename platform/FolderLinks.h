#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
    /** Where a folder really lies: every symbolic link on the way followed and
        "." and ".." steps resolved. A path that cannot be resolved (missing,
        a dangling link) comes back unchanged. */
    juce::File resolvedLocation (const juce::File& folder);

    /** Where an item really lies, or would lie once made: the longest part of
        the path that exists with every link on it followed, and the steps below
        that unchanged. Empty when a link on the way dangles or loops, since
        nothing can say where it leads. */
    juce::File realLocation (const juce::File& item);
}
