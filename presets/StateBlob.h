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

    /** True when the element's tag is this one, in any letter case. */
    static bool isTagged (const juce::XmlElement& element, const juce::String& tag);

    /** True when the element's first attribute holds this identifier: writers of
        preset files know an entry by its first attribute, whatever its name. */
    static bool firstAttributeIs (const juce::XmlElement& element, const juce::String& id);

    /** Sets the element's "value" attribute; false when it already held the text. */
    static bool setValueAttribute (juce::XmlElement& element, const juce::String& text);

    /** Reads the whole file; false for a missing, unreadable or oversized file
        and for anything that is not a regular file (a FIFO is never waited on). */
    static bool readFile (const juce::File& file, juce::MemoryBlock& dest);

    /** The element a preset file holds, or nullptr when it cannot be read or parsed. */
    static std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);

    /** Replaces the file with the blob of xml; a failure leaves the old file in place. */
    static bool writeFile (const juce::File& file, const juce::XmlElement& xml);

    StateBlob() = delete;
};
