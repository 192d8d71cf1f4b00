#pragma once

#include <juce_core/juce_core.h>

/** The one XML parser for bytes from outside the process (preset files, host
    state, the browser's settings file): expat, made for hostile input, builds
    the element tree within fixed bounds. Only elements and attributes are
    taken, as every file of ours holds; anything else refuses the whole text. */
namespace UntrustedXml
{
    struct Limits
    {
        // A state of ours holds 3 levels, about a hundred elements of two
        // attributes each; the bounds leave ample room and keep the refusal
        // of a large hostile file within milliseconds.
        int maxDepth = 32;
        int maxElements = 2000;
        int maxAttributesPerElement = 16;
        int maxAttributes = 4000;
        size_t maxAttributeBytes = 64 * 1024;
    };

    /** The document's root element, or nullptr for text that is not well-formed
        UTF-8 XML, holds a document type declaration, an entity, a processing
        instruction or character data other than white space between elements,
        or passes a limit. Comments are passed over. */
    std::unique_ptr<juce::XmlElement> parse (const char* text, size_t numBytes, const Limits& limits = {});
}
