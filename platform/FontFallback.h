#pragma once

#include <juce_core/juce_core.h>

// Which installed font can draw a character that the look's font lacks. On
// Linux the framework draws a missing character as its font's empty box; the
// system's font configuration knows which installed font has it.
namespace platform
{
    /** True when the installed font of this family has a glyph for c (also
        when the family is unknown to the system, so that it keeps drawing). */
    bool fontHasCharacter (const juce::String& family, juce::juce_wchar c);

    /** The family of an installed outline font that has a glyph for c, as the
        framework names it; empty when none has. Answers are kept per range of
        characters, so a paint asks the system at most once per script. */
    juce::String fallbackFontFamily (juce::juce_wchar c);
}
