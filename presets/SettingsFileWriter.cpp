/*
 * Builds the text of a property file by hand. It writes an XML header and a PROPERTIES element,
 * then one VALUE element per named pair, with the name and value escaped into name and val
 * attributes. Any character XML cannot carry stops the whole write. The finished bytes must fit
 * BrowserSettingsFile::maxBytes and must parse back through BrowserSettingsFile::parse into
 * exactly the same pairs, or no bytes are returned.
 */
#include "presets/SettingsFileWriter.h"

#include "platform/DiskNames.h"
#include "presets/BrowserSettingsFile.h"

namespace SettingsFileWriter
{
    namespace
    {
        // Characters XML 1.0 allows, less the stand-ins for bytes that are no
        // text (they are not what the value holds).
        bool isCarried (juce::juce_wchar c)
        {
            if (c >= platform::firstStandIn && c <= platform::lastStandIn)
                return false;

            // These ranges leave out the surrogate range 0xD800 to 0xDFFF, as well as 0xFFFE and
            // 0xFFFF.
            return c == 0x09 || c == 0x0a || c == 0x0d || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd)
                   || (c >= 0x10000 && c <= 0x10ffff);
        }

        bool appendEscaped (juce::MemoryOutputStream& out, const juce::String& text)
        {
            for (auto p = text.getCharPointer(); ! p.isEmpty();)
            {
                const auto c = p.getAndAdvance();

                // A single character that cannot be carried fails the whole file. A file with one
                // value cut short is never produced.
                if (! isCarried (c))
                    return false;

                switch (c)
                {
                    case '&':
                        out << "&amp;";
                        break;
                    case '<':
                        out << "&lt;";
                        break;
                    case '>':
                        out << "&gt;";
                        break;
                    case '"':
                        out << "&quot;";
                        break;
                    case '\'':
                        out << "&apos;";
                        break;
                    // Tab, line feed and carriage return are written as references, because an XML
                    // parser turns them into spaces when they appear literally in an attribute
                    // value.
                    case 0x09:
                        out << "&#9;";
                        break;
                    case 0x0a:
                        out << "&#10;";
                        break;
                    case 0x0d:
                        out << "&#13;";
                        break;
                    default:
                        // ASCII is written as one byte. Anything else is encoded as UTF-8 in up to
                        // four bytes, so é (0xE9) takes two.
                        if (c < 0x80)
                        {
                            out.writeByte ((char) c);
                        }
                        else
                        {
                            char encoded[4] = {};
                            juce::CharPointer_UTF8 (encoded).write (c);
                            out.write (encoded, juce::CharPointer_UTF8::getBytesRequiredFor (c));
                        }
                        break;
                }
            }

            return true;
        }
    }

    std::optional<juce::MemoryBlock> write (const juce::StringPairArray& values)
    {
        juce::MemoryOutputStream out;
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n";

        for (int i = 0; i < values.size(); ++i)
        {
            const auto name = values.getAllKeys()[i];

            if (name.isEmpty())
                continue;

            out << "  <VALUE name=\"";

            if (! appendEscaped (out, name))
                return {};

            out << "\" val=\"";

            if (! appendEscaped (out, values.getAllValues()[i]))
                return {};

            out << "\"/>\n";
        }

        out << "</PROPERTIES>\n";

        // Bytes larger than the reader accepts would never read back, so they are refused before
        // parsing.
        if (out.getDataSize() > (size_t) BrowserSettingsFile::maxBytes)
            return {};

        // What the reader would refuse, or read otherwise, is never written.
        const auto readBack = BrowserSettingsFile::parse (out.getData(), out.getDataSize());

        // If the reader drops or merges a pair, the count differs and the write fails.
        if (! readBack.has_value() || readBack->size() != values.size())
            return {};

        // containsKey is checked along with the value, because getValue returns an empty default
        // for a missing name, which would match an empty value.
        for (int i = 0; i < values.size(); ++i)
            if (readBack->getValue (values.getAllKeys()[i], {}) != values.getAllValues()[i]
                || ! readBack->containsKey (values.getAllKeys()[i]))
                return {};

        return out.getMemoryBlock();
    }
}
