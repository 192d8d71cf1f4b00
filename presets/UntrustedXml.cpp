/*
 * Turns UTF-8 text into a juce::XmlElement tree with expat, and refuses anything beyond elements,
 * attributes and white space. parse sets up a parser whose callbacks all reach one Builder through
 * the user-data pointer. start opens an element with its attributes, and end links the closed
 * element's children and hands it to its parent or makes it the root. Every other construct calls
 * refuse, which stops expat. Limits are checked as elements and attributes arrive, so a large
 * hostile text is refused before its whole tree is built. A result comes back only when expat
 * finished without error, nothing was refused and every element opened was closed.
 */
#include "presets/UntrustedXml.h"

#include <expat.h>

#include <vector>

namespace UntrustedXml
{
    namespace
    {
        // Children are linked to their parent once it closes, in one pass from
        // the back: appending one at a time walks the whole list every time.
        struct Open
        {
            std::unique_ptr<juce::XmlElement> element;
            // Owns the closed children until end() hands them over, so a refused parse frees them
            // with the Builder.
            std::vector<std::unique_ptr<juce::XmlElement>> children;
        };

        struct Builder
        {
            // limits is held by reference: the Limits given to parse must live until parse
            // returns, which parse's own argument does.
            Builder (XML_Parser p, const Limits& l) : parser (p),
                                                      limits (l) {}

            // Only the first call stops expat; after that the refused flag alone makes parse
            // return nullptr, whatever status XML_Parse gives.
            void refuse()
            {
                if (! refused)
                {
                    refused = true;
                    XML_StopParser (parser, XML_FALSE);
                }
            }

            void start (const XML_Char* name, const XML_Char** attributes)
            {
                if (refused)
                    return;

                // Depth is tested before this element is pushed: with maxDepth 32, a 33rd nested
                // element finds 32 open and is refused. numElements grows only once the depth test
                // passes.
                if ((int) open.size() >= limits.maxDepth || ++numElements > limits.maxElements)
                    return refuse();

                auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));
                int count = 0;

                // expat passes attributes as a null-terminated array of name/value pairs, so a
                // steps two at a time.
                for (auto** a = attributes; *a != nullptr; a += 2)
                {
                    // Both counters grow before they are tested, so the 17th attribute of one
                    // element is refused. An empty name is refused before an Identifier is made
                    // from it.
                    if (++count > limits.maxAttributesPerElement || ++numAttributes > limits.maxAttributes
                        || std::strlen (a[1]) > limits.maxAttributeBytes || a[0][0] == 0)
                        return refuse();

                    element->setAttribute (juce::Identifier (juce::String::fromUTF8 (a[0])), juce::String::fromUTF8 (a[1]));
                }

                open.push_back ({ std::move (element), {} });
            }

            void end()
            {
                if (refused || open.empty())
                    return;

                // The element closing is always the last one opened.
                auto closing = std::move (open.back());
                open.pop_back();

                // Prepending from the back keeps document order: children c1, c2, c3 are prepended
                // as c3, then c2, then c1.
                for (auto child = closing.children.rbegin(); child != closing.children.rend(); ++child)
                    closing.element->prependChildElement (child->release());

                // With nothing left open this was the outermost element, and it becomes the
                // result.
                if (open.empty())
                    root = std::move (closing.element);
                else
                    open.back().children.push_back (std::move (closing.element));
            }

            void text (const XML_Char* s, int length)
            {
                // Any character other than space, tab, newline or carriage return refuses the
                // whole text, text inside an element included.
                for (int i = 0; i < length; ++i)
                    if (s[i] != ' ' && s[i] != '\t' && s[i] != '\n' && s[i] != '\r')
                        return refuse();
            }

            XML_Parser parser;
            const Limits& limits;
            std::vector<Open> open;
            std::unique_ptr<juce::XmlElement> root;
            int numElements = 0, numAttributes = 0;
            bool refused = false;
        };

        Builder& builderOf (void* data) { return *static_cast<Builder*> (data); }

        struct ParserHandle
        {
            // The encoding is fixed: a declaration naming another one, or a
            // UTF-16 byte order mark, cannot switch the decoder.
            ParserHandle() : parser (XML_ParserCreate ("UTF-8")) {}
            ~ParserHandle()
            {
                if (parser != nullptr)
                    XML_ParserFree (parser);
            }

            XML_Parser parser;
            JUCE_DECLARE_NON_COPYABLE (ParserHandle)
        };
    }

    std::unique_ptr<juce::XmlElement> parse (const char* text, size_t numBytes, const Limits& limits)
    {
        // XML_Parse takes its length as an int, so a longer text cannot be handed over in one
        // call.
        if (text == nullptr || numBytes == 0 || numBytes > (size_t) std::numeric_limits<int>::max())
            return {};

        // Byte order marks of UTF-16 and UTF-32 announce text that is not ours.
        const auto* bytes = reinterpret_cast<const unsigned char*> (text);

        // Only the first two bytes are tested; a UTF-8 byte order mark passes.
        if (numBytes >= 2 && ((bytes[0] == 0xfe && bytes[1] == 0xff) || (bytes[0] == 0xff && bytes[1] == 0xfe)))
            return {};

        ParserHandle handle;

        if (handle.parser == nullptr)
            return {};

        auto* parser = handle.parser;
        Builder builder (parser, limits);

        XML_SetUserData (parser, &builder);
        // No parameter entity is ever read, so no external DTD subset is fetched.
        XML_SetParamEntityParsing (parser, XML_PARAM_ENTITY_PARSING_NEVER);
        XML_SetElementHandler (
            parser,
            [] (void* d, const XML_Char* name, const XML_Char** atts) { builderOf (d).start (name, atts); },
            [] (void* d, const XML_Char*) { builderOf (d).end(); });
        XML_SetCharacterDataHandler (parser, [] (void* d, const XML_Char* s, int len) { builderOf (d).text (s, len); });
        // Processing instructions, a document type, any entity declaration and a skipped entity
        // reference each refuse the text; comments have no handler and pass.
        XML_SetProcessingInstructionHandler (parser, [] (void* d, const XML_Char*, const XML_Char*) { builderOf (d).refuse(); });
        XML_SetStartDoctypeDeclHandler (parser, [] (void* d, const XML_Char*, const XML_Char*, const XML_Char*, int) { builderOf (d).refuse(); });
        XML_SetEntityDeclHandler (parser, [] (void* d, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                              const XML_Char*, const XML_Char*, const XML_Char*) { builderOf (d).refuse(); });
        XML_SetSkippedEntityHandler (parser, [] (void* d, const XML_Char*, int) { builderOf (d).refuse(); });

        // The whole text goes in one final call, so expat reports text that ends inside an
        // element.
        const auto status = XML_Parse (parser, text, (int) numBytes, XML_TRUE);

        // open can still hold elements when a refusal stopped expat inside one.
        if (status != XML_STATUS_OK || builder.refused || ! builder.open.empty())
            return {};

        return std::move (builder.root);
    }
}
