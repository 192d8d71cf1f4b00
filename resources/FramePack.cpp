#include "resources/FramePack.h"

namespace
{
    constexpr juce::uint32 tag = 0x31465754; // "TWF1" read as a little-endian word

    bool isTransparent (const juce::Image& frame)
    {
        if (! frame.hasAlphaChannel())
            return false;

        const juce::Image::BitmapData data (const_cast<juce::Image&> (frame), juce::Image::BitmapData::readOnly);

        for (int y = 0; y < data.height; ++y)
            for (int x = 0; x < data.width; ++x)
                if (data.getPixelColour (x, y).getAlpha() != 0)
                    return false;

        return true;
    }

    void writeWord (juce::MemoryOutputStream& out, juce::uint32 word)
    {
        out.writeInt ((int) word); // the stream writes little-endian
    }
}

juce::MemoryBlock FramePack::encode (const juce::Image& strip, int frameCount)
{
    if (! strip.isValid() || frameCount <= 0 || strip.getHeight() % frameCount != 0)
        return {};

    const auto h = strip.getHeight() / frameCount;
    std::vector<juce::MemoryBlock> pngs ((size_t) frameCount);
    juce::PNGImageFormat png;

    for (int i = 0; i < frameCount; ++i)
    {
        const auto frame = strip.getClippedImage ({ 0, i * h, strip.getWidth(), h });

        if (isTransparent (frame))
            continue;

        juce::MemoryOutputStream out (pngs[(size_t) i], false);

        if (! png.writeImageToStream (frame, out))
            return {};
    }

    juce::MemoryOutputStream out;
    writeWord (out, tag);
    writeWord (out, (juce::uint32) frameCount);
    writeWord (out, (juce::uint32) strip.getWidth());
    writeWord (out, (juce::uint32) h);
    writeWord (out, strip.hasAlphaChannel() ? 1u : 0u);

    auto position = (juce::uint32) (4 * (headerWords + frameCount + 1));
    writeWord (out, position);

    for (auto& block : pngs)
        writeWord (out, position += (juce::uint32) block.getSize());

    for (auto& block : pngs)
        out.write (block.getData(), block.getSize());

    return out.getMemoryBlock();
}

FramePack::FramePack (const void* data, size_t sizeInBytes) noexcept
    : bytes (static_cast<const juce::uint8*> (data)),
      size (sizeInBytes)
{
    const auto word = [this] (size_t i) { return juce::ByteOrder::littleEndianInt (bytes + 4 * i); };

    if (bytes == nullptr || size < 4 * headerWords || word (0) != tag)
        return;

    const auto count = word (1), w = word (2), h = word (3);

    if (count == 0 || count > 100000 || w == 0 || w > 100000 || h == 0 || h > 100000
        || size < 4 * (headerWords + (size_t) count + 1))
        return;

    // Every frame's bytes lie after the index and inside the pack, in order.
    auto previous = (juce::uint32) (4 * (headerWords + count + 1));

    if (word (headerWords) != previous)
        return;

    for (juce::uint32 i = 1; i <= count; ++i)
    {
        const auto next = word (headerWords + i);

        if (next < previous || next > size)
            return;

        previous = next;
    }

    width = (int) w;
    frameHeight = (int) h;
    hasAlpha = (word (4) & 1u) != 0;
    frames = (int) count;
}

juce::uint32 FramePack::offset (int index) const noexcept
{
    return juce::ByteOrder::littleEndianInt (bytes + 4 * (size_t) (headerWords + index));
}

bool FramePack::isBlank (int index) const noexcept
{
    return index >= 0 && index < frames && offset (index) == offset (index + 1);
}

juce::Image FramePack::decode (int index) const
{
    if (index < 0 || index >= frames)
        return {};

    const auto start = offset (index), end = offset (index + 1);

    if (start == end)
        return hasAlpha ? juce::Image (juce::Image::ARGB, width, frameHeight, true) : juce::Image();

    // The framework's PNG reader does not survive the system library's error
    // path, so nothing that is not even a PNG reaches it. The packs are built
    // into the program; their bodies are not guarded further.
    juce::MemoryInputStream in (bytes + start, end - start, false);
    juce::PNGImageFormat png;

    if (! png.canUnderstand (in) || ! in.setPosition (0))
        return {};

    auto frame = png.decodeImage (in);

    if (frame.getWidth() != width || frame.getHeight() != frameHeight || frame.hasAlphaChannel() != hasAlpha)
        return {};

    return frame;
}
