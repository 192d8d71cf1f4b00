#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The byte form of the plug-in state, shared by the host's project, the A/B
    slots and every preset file, and the file reads and writes around it. */
class StateBlob
{
public:
    /** Larger preset files are treated as unreadable rather than loaded whole. */
    static constexpr juce::int64 maxFileSize = 16 * 1024 * 1024;

    /** Replaces the content of dest with the blob of xml. */
    static void write (const juce::XmlElement& xml, juce::MemoryBlock& dest);

    /** The element a blob holds, or nullptr for anything that is not a blob. */
    static std::unique_ptr<juce::XmlElement> parse (const void* data, int sizeInBytes);

    /** True when the element's tag names our state, in any letter case. */
    static bool hasStateRoot (const juce::XmlElement& xml);

    /** Reads the whole file; false for a missing, unreadable or oversized file. */
    static bool readFile (const juce::File& file, juce::MemoryBlock& dest);

    /** The element a preset file holds, or nullptr when it cannot be read or parsed. */
    static std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);

    /** Replaces the file with the blob of xml; a failure leaves the old file in place. */
    static bool writeFile (const juce::File& file, const juce::XmlElement& xml);

    StateBlob() = delete;
};
