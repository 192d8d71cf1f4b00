/*
 * Writes vertical strips in the pack layout described in the header and reads them back in place.
 * encode stores each frame as its own PNG. encodeSteps stores frame 0, then the changed tiles of
 * each following frame, then a last step back to frame 0. writePack puts the header and offset
 * table in front of the entries. The constructor checks the header and table once, and the readers
 * then index entries by offset. decode of a step pack replays every step from frame 0.
 */
#include "resources/FramePack.h"

#include "resources/BlockChanges.h"
#include "resources/PixelCopy.h"

namespace
{
    constexpr juce::uint32 tag = 0x31465754; // "TWF1" read as a little-endian word
    // These are bits of header word 4: the strip has an alpha channel, and the entries are steps
    // rather than frames.
    constexpr juce::uint32 alphaFlag = 1u, stepsFlag = 2u;

    // A frame without alpha never counts as transparent. One with alpha counts only when every
    // pixel's alpha is zero, and encode then leaves its entry empty.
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

    bool writePng (const juce::Image& image, juce::MemoryBlock& into)
    {
        juce::MemoryOutputStream out (into, false);
        return juce::PNGImageFormat().writeImageToStream (image, out);
    }

    // The areas' pixels of `frame`, stacked from the top at the left edge.
    bool writeStep (const juce::Image& frame, const juce::RectangleList<int>& changed, juce::MemoryBlock& into)
    {
        juce::MemoryOutputStream out (into, false);
        // The count and the four words of each area come before any pixels, so step() can read the
        // areas without decoding the PNG.
        writeWord (out, (juce::uint32) changed.getNumRectangles());
        int stackWidth = 0, stackHeight = 0;

        for (auto area : changed)
        {
            for (auto value : { area.getX(), area.getY(), area.getWidth(), area.getHeight() })
                writeWord (out, (juce::uint32) value);

            stackWidth = juce::jmax (stackWidth, area.getWidth());
            stackHeight += area.getHeight();
        }

        // With no changed area the step is only the zero count; step() rejects one that carries a
        // PNG.
        if (changed.isEmpty())
            return true;

        // The stack is as wide as the widest area and as high as all areas together. decode reads
        // them back in this same order.
        juce::Image stack (frame.getFormat(), stackWidth, stackHeight, true);
        int top = 0;

        for (auto area : changed)
        {
            pixelcopy::copyArea (frame, area, stack, { 0, top });
            top += area.getHeight();
        }

        juce::MemoryBlock png;

        if (! writePng (stack, png))
            return false;

        out.write (png.getData(), png.getSize());
        return true;
    }

    juce::MemoryBlock writePack (const juce::Image& strip, int frameCount, juce::uint32 flags,
                                 const std::vector<juce::MemoryBlock>& entries)
    {
        juce::MemoryOutputStream out;
        writeWord (out, tag);
        writeWord (out, (juce::uint32) frameCount);
        writeWord (out, (juce::uint32) strip.getWidth());
        writeWord (out, (juce::uint32) (strip.getHeight() / frameCount));
        writeWord (out, flags | (strip.hasAlphaChannel() ? alphaFlag : 0u));

        // The first entry starts after the five header words and entries + 1 offsets. With 3
        // entries that is 4 * (5 + 4) = 36 bytes.
        auto position = (juce::uint32) (4 * (5 + entries.size() + 1));
        writeWord (out, position);

        // Each further offset adds that entry's size, so the last one equals the pack's total
        // length.
        for (auto& block : entries)
            writeWord (out, position += (juce::uint32) block.getSize());

        for (auto& block : entries)
            out.write (block.getData(), block.getSize());

        return out.getMemoryBlock();
    }
}

juce::MemoryBlock FramePack::encode (const juce::Image& strip, int frameCount)
{
    // A strip with no frames, or with a height that does not split into equal frames, gives an
    // empty block.
    if (! strip.isValid() || frameCount <= 0 || strip.getHeight() % frameCount != 0)
        return {};

    const auto h = strip.getHeight() / frameCount;
    std::vector<juce::MemoryBlock> pngs ((size_t) frameCount);

    for (int i = 0; i < frameCount; ++i)
    {
        const auto frame = strip.getClippedImage ({ 0, i * h, strip.getWidth(), h });

        // A transparent frame keeps an empty block, which becomes two equal offsets.
        if (! isTransparent (frame) && ! writePng (frame, pngs[(size_t) i]))
            return {};
    }

    return writePack (strip, frameCount, 0u, pngs);
}

juce::MemoryBlock FramePack::encodeSteps (const juce::Image& strip, int frameCount)
{
    if (! strip.isValid() || frameCount <= 0 || strip.getHeight() % frameCount != 0)
        return {};

    const auto h = strip.getHeight() / frameCount;
    // Index frameCount wraps to frame 0, so the last pass of the loop below writes the step from
    // the last frame back to frame 0.
    const auto frameAt = [&] (int i) { return strip.getClippedImage ({ 0, (i % frameCount) * h, strip.getWidth(), h }); };
    // Entry 0 holds frame 0's PNG, and entries 1 to frameCount hold the steps.
    std::vector<juce::MemoryBlock> entries ((size_t) frameCount + 1);

    if (! isTransparent (frameAt (0)) && ! writePng (frameAt (0), entries[0]))
        return {};

    for (int i = 1; i <= frameCount; ++i)
    {
        const auto before = frameAt (i - 1), after = frameAt (i);

        if (! writeStep (after, BlockChanges::compare (before, after), entries[(size_t) i]))
            return {};
    }

    return writePack (strip, frameCount, stepsFlag, entries);
}

FramePack::FramePack (const void* data, size_t sizeInBytes) noexcept
    : bytes (static_cast<const juce::uint8*> (data)),
      size (sizeInBytes)
{
    const auto word = [this] (size_t i) { return juce::ByteOrder::littleEndianInt (bytes + 4 * i); };

    // Each failed check leaves frames at zero, so isValid is false and decode, step and isBlank
    // return empty results.
    if (bytes == nullptr || size < 4 * headerWords || word (0) != tag)
        return;

    const auto count = word (1), w = word (2), h = word (3);
    const auto withSteps = (word (4) & stepsFlag) != 0;
    // A step pack has one more entry than frames, for the step back to frame 0.
    const auto entryCount = (size_t) count + (withSteps ? 1u : 0u);

    // The size check makes sure the whole offset table lies inside the bytes before any offset is
    // read.
    if (count == 0 || count > 100000 || w == 0 || w > 100000 || h == 0 || h > 100000
        || size < 4 * (headerWords + entryCount + 1))
        return;

    // Every entry's bytes lie after the index and inside the pack, in order.
    auto previous = (juce::uint32) (4 * (headerWords + entryCount + 1));

    // This check is done once here, so offset() can read later without bounds checks.
    if (word (headerWords) != previous)
        return;

    for (size_t i = 1; i <= entryCount; ++i)
    {
        const auto next = word (headerWords + i);

        if (next < previous || next > size)
            return;

        previous = next;
    }

    width = (int) w;
    frameHeight = (int) h;
    hasAlpha = (word (4) & alphaFlag) != 0;
    steps = withSteps;
    frames = (int) count;
}

juce::uint32 FramePack::offset (int entry) const noexcept
{
    return juce::ByteOrder::littleEndianInt (bytes + 4 * (size_t) (headerWords + entry));
}

bool FramePack::isBlank (int index) const noexcept
{
    // Equal offsets are how encode stores a wholly transparent frame.
    return ! steps && index >= 0 && index < frames && offset (index) == offset (index + 1);
}

juce::Image FramePack::decodePng (juce::uint32 start, juce::uint32 end, int w, int h) const
{
    // The framework's PNG reader does not survive the system library's error
    // path, so nothing that is not even a PNG reaches it. The packs are built
    // into the program; their bodies are not guarded further.
    juce::MemoryInputStream in (bytes + start, end - start, false);
    juce::PNGImageFormat png;

    // canUnderstand reads from the stream, so the stream is rewound before decoding.
    if (! png.canUnderstand (in) || ! in.setPosition (0))
        return {};

    auto image = png.decodeImage (in);

    // A PNG whose size or alpha channel differs from the header is rejected, so callers always get
    // the pack's geometry.
    if (image.getWidth() != w || image.getHeight() != h || image.hasAlphaChannel() != hasAlpha)
        return {};

    return image;
}

juce::Image FramePack::decode (int index) const
{
    if (index < 0 || index >= frames)
        return {};

    // A step pack always starts from entry 0, which is frame 0.
    const auto entry = steps ? 0 : index;
    const auto start = offset (entry), end = offset (entry + 1);
    // An empty entry becomes a cleared ARGB image when the strip has alpha. Without alpha it stays
    // invalid, and decode returns it as it is.
    auto frame = start == end ? (hasAlpha ? juce::Image (juce::Image::ARGB, width, frameHeight, true) : juce::Image())
                              : decodePng (start, end, width, frameHeight);

    // For index 3, steps 1, 2 and 3 are applied in turn, so the cost grows with the index. A
    // damaged step makes the whole frame invalid.
    for (int i = 1; steps && i <= index && frame.isValid(); ++i)
    {
        const auto next = step (i);

        if (! next.valid)
            return {};

        int top = 0;

        for (auto area : next.areas)
        {
            // Each area's pixels sit at the left edge of the stack, below the areas before it.
            pixelcopy::copyArea (next.pixels, { 0, top, area.getWidth(), area.getHeight() }, frame, area.getPosition());
            top += area.getHeight();
        }
    }

    return frame;
}

FramePack::Step FramePack::step (int index, bool withPixels) const
{
    if (! steps || index < 0 || index >= frames)
        return {};

    // The step back to frame 0 is the last entry.
    const auto entry = index == 0 ? frames : index;
    const auto start = offset (entry), end = offset (entry + 1);

    // end - start is unsigned; the constructor keeps end at or after start.
    if (end - start < 4)
        return {};

    const auto count = juce::ByteOrder::littleEndianInt (bytes + start);

    // Each area takes 16 bytes, so the count may not promise more areas than the entry's bytes can
    // hold.
    if ((size_t) count > (end - start - 4) / 16)
        return {};

    Step result;
    const juce::Rectangle<int> bounds (width, frameHeight);
    int stackWidth = 0;
    juce::int64 stackHeight = 0, stackArea = 0;

    for (juce::uint32 i = 0; i < count; ++i)
    {
        const auto* at = bytes + start + 4 + 16 * i;
        const auto value = [at] (int k) { return juce::ByteOrder::littleEndianInt (at + 4 * k); };

        // Comparing as unsigned also rejects values that would turn negative as int.
        if (value (0) >= (juce::uint32) width || value (1) >= (juce::uint32) frameHeight
            || value (2) == 0 || value (2) > (juce::uint32) width || value (3) == 0 || value (3) > (juce::uint32) frameHeight)
            return {};

        const juce::Rectangle<int> area ((int) value (0), (int) value (1), (int) value (2), (int) value (3));

        if (! bounds.contains (area))
            return {};

        result.areas.push_back (area);
        stackWidth = juce::jmax (stackWidth, area.getWidth());
        stackHeight += area.getHeight();
        // The sums are 64-bit, so a damaged entry cannot overflow them before the limit check
        // below.
        stackArea += (juce::int64) area.getWidth() * area.getHeight();

        // The blocks never overlap, so they cannot cover more than the frame.
        if (stackArea > (juce::int64) width * frameHeight || stackHeight > (1 << 24))
            return {};
    }

    const auto pngStart = start + 4 + 16 * count;

    // A step with no areas must end right after its count, and one with areas must carry a PNG.
    if (count == 0 ? pngStart != end : pngStart == end)
        return {};

    // Without pixels, or with no areas, no PNG is decoded and pixels stays invalid.
    if (withPixels && count > 0)
    {
        result.pixels = decodePng (pngStart, end, stackWidth, (int) stackHeight);

        if (! result.pixels.isValid())
            return {};
    }

    result.valid = true;
    return result;
}
