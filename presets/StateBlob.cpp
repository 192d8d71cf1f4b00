#include "presets/StateBlob.h"

#include "platform/FileOperations.h"
#include "platform/UntrustedFile.h"
#include "presets/PresetFormat.h"
#include "presets/StateEnvelope.h"

bool StateBlob::hasStateRoot (const juce::XmlElement& xml)
{
    return xml.getTagName().equalsIgnoreCase (Globals::PluginNameInPresetFile);
}

bool StateBlob::isTagged (const juce::XmlElement& element, const juce::String& tag)
{
    return element.getTagName().equalsIgnoreCase (tag);
}

bool StateBlob::firstAttributeIs (const juce::XmlElement& element, const juce::String& id)
{
    return element.getNumAttributes() > 0 && element.getAttributeValue (0) == id;
}

bool StateBlob::setValueAttribute (juce::XmlElement& element, const juce::String& text)
{
    if (element.hasAttribute ("value") && element.getStringAttribute ("value") == text)
        return false;

    element.setAttribute ("value", text);
    return true;
}

bool StateBlob::readFile (const juce::File& file, juce::MemoryBlock& dest)
{
    return platform::readUntrustedFile (file, (juce::int64) StateEnvelope::maxBytes, dest);
}

std::unique_ptr<juce::XmlElement> StateBlob::parseFile (const juce::File& file)
{
    juce::MemoryBlock content;

    if (! readFile (file, content))
        return {};

    return StateEnvelope::parse (content.getData(), content.getSize());
}

bool StateBlob::isReadable (const juce::MemoryBlock& blob)
{
    return blob.getSize() <= (size_t) StateEnvelope::maxBytes && StateEnvelope::parse (blob.getData(), blob.getSize()) != nullptr;
}

bool StateBlob::writeFile (const juce::File& file, const juce::XmlElement& xml)
{
    juce::MemoryBlock blob;
    StateEnvelope::write (xml, blob);

    // What the reader would refuse replaces nothing: a file that grew past its
    // limits would be lost to the product that wrote it.
    if (! isReadable (blob))
        return false;

    // The old file is replaced only by a complete new one: a short write (a
    // full disk) must not leave a cut-off preset in its place.
    return platform::writeFileSafely (file, blob, true);
}
