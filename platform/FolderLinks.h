#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
    /** Where a folder really lies: every symbolic link on the way followed and
        "." and ".." steps resolved. A path that cannot be resolved (missing,
        a dangling link) comes back unchanged. */
    juce::File resolvedLocation (const juce::File& folder);
}
