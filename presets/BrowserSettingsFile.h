#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Reading the preset browser's settings file, the framework's XML property
    file format, through the untrusted-input parser. */
namespace BrowserSettingsFile
{
    /** Settings files larger than this are not read. */
    constexpr juce::int64 maxBytes = 4 * 1024 * 1024;

    /** The names and values the bytes of a settings file hold, or nothing when
        they are not one. A value stored as an element comes back as that
        element's text, as the framework's own reading gives it. */
    std::optional<juce::StringPairArray> parse (const void* data, size_t numBytes);

    enum class State
    {
        // clang-format off
        missing,    // nothing at the path
        readable,   // a regular file whose bytes parse
        unreadable  // anything else that is there
        // clang-format on
    };

    /** What lies at the path, with its settings when it is readable. */
    State read (const juce::File& file, juce::StringPairArray* settings = nullptr);
}
