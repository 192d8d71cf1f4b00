#include "presets/BrowserSettingsFile.h"

#include "platform/UntrustedFile.h"
#include "presets/UntrustedXml.h"

namespace BrowserSettingsFile
{
    std::optional<juce::StringPairArray> parse (const void* data, size_t numBytes)
    {
        if (data == nullptr || numBytes == 0 || numBytes > (size_t) maxBytes)
            return {};

        const auto* text = static_cast<const char*> (data);

        // The framework writes no zero byte; text after one is not a settings file.
        if (std::memchr (text, 0, numBytes) != nullptr)
            return {};

        // The favourites are one value, a line per preset: a long list is one
        // long attribute.
        UntrustedXml::Limits limits;
        limits.maxAttributeBytes = (size_t) maxBytes;
        auto xml = UntrustedXml::parse (text, numBytes, limits);

        if (xml == nullptr || ! xml->hasTagName ("PROPERTIES"))
            return {};

        juce::StringPairArray settings (false);

        for (auto* entry : xml->getChildWithTagNameIterator ("VALUE"))
        {
            const auto name = entry->getStringAttribute ("name");

            if (name.isEmpty())
                continue;

            // The tree came from the parser above, so writing it back as text is safe.
            auto* inner = entry->getFirstChildElement();
            settings.set (name, inner != nullptr ? inner->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                                 : entry->getStringAttribute ("val"));
        }

        return settings;
    }

    State read (const juce::File& file, juce::StringPairArray* settings)
    {
        if (! file.exists() && ! file.isSymbolicLink())
            return State::missing;

        juce::MemoryBlock bytes;

        if (! platform::readUntrustedFile (file, maxBytes, bytes))
            return State::unreadable;

        auto parsed = parse (bytes.getData(), bytes.getSize());

        if (! parsed.has_value())
            return State::unreadable;

        if (settings != nullptr)
            *settings = std::move (*parsed);

        return State::readable;
    }
}
