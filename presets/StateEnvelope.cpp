#include "presets/StateEnvelope.h"

#include "presets/UntrustedXml.h"

#include <cstring>

namespace StateEnvelope
{
    namespace
    {
        constexpr juce::uint32 magic = 0x21324356;
        constexpr size_t headerBytes = 8;
    }

    void write (const juce::XmlElement& xml, juce::MemoryBlock& dest)
    {
        {
            // Not appending: the stream writes from the block's start and cuts
            // it to what was written when it goes.
            juce::MemoryOutputStream out (dest, false);
            out.writeInt ((int) magic);
            out.writeInt (0);
            xml.writeTo (out, juce::XmlElement::TextFormat().singleLine());
            out.writeByte (0);
        }

        const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) (dest.getSize() - headerBytes - 1));
        dest.copyFrom (&length, 4, sizeof (length));
    }

    std::unique_ptr<juce::XmlElement> parse (const void* data, size_t numBytes)
    {
        if (data == nullptr || numBytes <= headerBytes || numBytes > maxBytes)
            return {};

        const auto* bytes = static_cast<const char*> (data);

        if (juce::ByteOrder::littleEndianInt (bytes) != magic)
            return {};

        const auto declared = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);

        if (declared <= 0)
            return {};

        const auto* text = bytes + headerBytes;
        const auto available = numBytes - headerBytes;

        // A length beyond the bytes there is a blob cut off; one short of the
        // terminating zero is still a whole text.
        if ((size_t) declared > available + 1)
            return {};

        auto length = juce::jmin (available, (size_t) declared);

        if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, length)))
            length = (size_t) (zero - text);

        return UntrustedXml::parse (text, length);
    }
}
