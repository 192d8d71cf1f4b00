#include "FuzzEntries.h"

#include "presets/BrowserSettingsFile.h"
#include "presets/StateEnvelope.h"
#include "presets/UntrustedXml.h"

namespace fuzzentries
{
    namespace
    {
        // What the state writer makes of a tree: the framework's single-line
        // text with its header, in the envelope.
        juce::MemoryBlock envelopeOf (const juce::XmlElement& xml)
        {
            juce::MemoryBlock block;
            juce::MemoryOutputStream out (block, false);
            out.writeInt (0x21324356);
            out.writeInt (0);
            xml.writeTo (out, juce::XmlElement::TextFormat().singleLine());
            out.writeByte (0);
            out.flush();
            static_cast<juce::uint32*> (block.getData())[1] = juce::ByteOrder::swapIfBigEndian ((juce::uint32) block.getSize() - 9);
            return block;
        }

        bool survivesWriteBack (const juce::XmlElement& xml)
        {
            const auto written = envelopeOf (xml);
            auto again = StateEnvelope::parse (written.getData(), written.getSize());
            return again != nullptr && again->isEquivalentTo (&xml, false);
        }

        bool checkEnvelope (const void* data, size_t size)
        {
            auto xml = StateEnvelope::parse (data, size);
            return xml == nullptr || survivesWriteBack (*xml);
        }
    }

    bool stateBytes (const uint8_t* data, size_t size)
    {
        if (! checkEnvelope (data, size))
            return false;

        if (size + 9 > StateEnvelope::maxBytes)
            return true;

        juce::MemoryBlock wrapped (size + 9, true);
        const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) size + 1);
        const auto magic = juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x21324356);
        wrapped.copyFrom (&magic, 0, 4);
        wrapped.copyFrom (&length, 4, 4);

        if (size > 0)
            wrapped.copyFrom (data, 8, size);

        return checkEnvelope (wrapped.getData(), wrapped.getSize());
    }

    bool settingsBytes (const uint8_t* data, size_t size)
    {
        const auto settings = BrowserSettingsFile::parse (data, size);

        if (! settings.has_value())
            return true;

        // Whatever was read is written out and read again unchanged, as the
        // settings' next save and the start after it do.
        juce::XmlElement doc ("PROPERTIES");

        for (int i = 0; i < settings->size(); ++i)
        {
            auto* entry = doc.createNewChildElement ("VALUE");
            entry->setAttribute ("name", settings->getAllKeys()[i]);
            entry->setAttribute ("val", settings->getAllValues()[i]);
        }

        const auto text = doc.toString().toStdString();
        const auto again = BrowserSettingsFile::parse (text.data(), text.size());
        return again.has_value() && *again == *settings;
    }
}
