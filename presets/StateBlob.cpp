#include "presets/StateBlob.h"

#include "platform/FileOperations.h"
#include "presets/PresetFormat.h"

void StateBlob::write (const juce::XmlElement& xml, juce::MemoryBlock& dest)
{
    juce::AudioProcessor::copyXmlToBinary (xml, dest);
}

std::unique_ptr<juce::XmlElement> StateBlob::parse (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 9)
        return {};

    return juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
}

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
    if (! file.existsAsFile())
        return false;

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return false;

    const auto size = in.getTotalLength();

    if (size < 0 || size > maxFileSize)
        return false;

    juce::MemoryBlock content;

    // A file that changes length while it is read is not taken half-read.
    if ((juce::int64) in.readIntoMemoryBlock (content, (ssize_t) size) != size || ! in.isExhausted())
        return false;

    dest.swapWith (content);
    return true;
}

std::unique_ptr<juce::XmlElement> StateBlob::parseFile (const juce::File& file)
{
    juce::MemoryBlock content;

    if (! readFile (file, content) || content.getSize() > (size_t) std::numeric_limits<int>::max())
        return {};

    return parse (content.getData(), (int) content.getSize());
}

bool StateBlob::writeFile (const juce::File& file, const juce::XmlElement& xml)
{
    juce::MemoryBlock blob;
    write (xml, blob);

    // The old file is replaced only by a complete new one: a short write (a
    // full disk) must not leave a cut-off preset in its place.
    return platform::writeFileSafely (file, blob, true);
}
