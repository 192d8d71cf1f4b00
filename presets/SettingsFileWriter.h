#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Writes a settings file in the framework's XML property file format, every
    value as an attribute with each character that XML cannot carry as it is
    written as a character reference. Nothing is ever handed to the
    framework's XML code: its writer of a property file parses each value
    again, and its parser has inputs it never returns from. */
namespace SettingsFileWriter
{
    /** The file's bytes for the names and values, or nothing when a value
        holds a character no XML file can carry, or the result would not read
        back the same within the reader's limits. */
    std::optional<juce::MemoryBlock> write (const juce::StringPairArray& values);
}
