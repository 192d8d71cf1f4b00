#pragma once

#include <juce_core/juce_core.h>

/** Preset files, each one state envelope (see StateEnvelope), and the elements
    inside them as the writers of preset files find and change them. */
class StateBlob
{
public:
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
        (larger than any envelope may be)
        and for anything that is not a regular file (a FIFO is never waited on). */
    static bool readFile (const juce::File& file, juce::MemoryBlock& dest);

    /** The element a preset file holds, or nullptr when it cannot be read or parsed. */
    static std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);

    /** Replaces the file with the blob of xml; a failure leaves the old file in place. */
    static bool writeFile (const juce::File& file, const juce::XmlElement& xml);

    /** True when the reader takes the blob back: within its size, depth and
        count limits. No writer replaces a file with anything else. */
    static bool isReadable (const juce::MemoryBlock& blob);

    StateBlob() = delete;
};
