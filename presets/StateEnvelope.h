#pragma once

#include <juce_core/juce_core.h>

/** The binary envelope every state of ours travels in (host projects, A/B
    slots, preset files): a magic number, a 32-bit little-endian length and the
    XML text with a terminating zero. */
namespace StateEnvelope
{
    /** Envelopes larger than this are refused unread: a state of ours is a few
        kilobytes, and a preset file may be no larger either. */
    constexpr size_t maxBytes = 16 * 1024 * 1024;

    /** Replaces the content of dest with the envelope of xml: the text on one
        line after the XML declaration, the length the text's byte count. */
    void write (const juce::XmlElement& xml, juce::MemoryBlock& dest);

    /** The element an envelope holds, or nullptr for anything else. The text is
        the declared length (extra bytes after it are ignored, as hosts may pad
        a state), up to its first zero byte, as every earlier version read it;
        it must parse whole through the untrusted-input parser. A declared
        length larger than the bytes there (beyond the missing terminator) is a
        cut-off blob and refused. */
    std::unique_ptr<juce::XmlElement> parse (const void* data, size_t numBytes);
}
