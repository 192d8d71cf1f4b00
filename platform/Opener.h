#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Web addresses and documents (the about box's link, the user guides) open in
// the application the desktop chooses for them. The target travels to the
// system's opener as one argument: no shell ever reads it, so spaces, quotes or
// semicolons in a file name or address stay part of that name.
namespace platform
{
    /** Hands a URL ("https://…", "file://…") or an absolute file path to the
        system's opener. Returns false when the target is refused (empty, or
        starting with "-", which an opener would take for an option) or the
        opener could not be started. Message thread only. */
    bool openUrl (const juce::String& urlOrPath);

    /** The program and its arguments that openUrl runs on Linux; empty when the
        target is refused. */
    juce::StringArray openerCommandFor (const juce::String& urlOrPath);

    /** Replaces the opener (tests; nothing is launched then); an empty function
        restores the real one. */
    void setOpenerForTesting (std::function<bool (const juce::String&)> opener);
}
