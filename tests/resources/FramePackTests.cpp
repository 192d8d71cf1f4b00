#include <gtest/gtest.h>

#include "resources/FramePack.h"

#include <cstring>
#include <functional>

namespace
{
    // Three frames of 3x2: opaque red, wholly transparent, half-transparent blue.
    juce::Image smallStrip()
    {
        juce::Image strip (juce::Image::ARGB, 3, 6, true);
        strip.clear ({ 0, 0, 3, 2 }, juce::Colours::red);
        strip.clear ({ 0, 4, 3, 2 }, juce::Colours::blue.withAlpha ((juce::uint8) 128));
        return strip;
    }

    void putWord (juce::MemoryBlock& pack, int wordIndex, juce::uint32 value)
    {
        const auto bytes = juce::ByteOrder::swapIfBigEndian (value);
        std::memcpy (static_cast<char*> (pack.getData()) + 4 * wordIndex, &bytes, 4);
    }
}

TEST (FramePack, framesComeBackAloneAndABlankFrameIsStoredAsNothing)
{
    // What a frame must give back is the strip as the PNG format keeps it.
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (smallStrip(), png));
    const auto strip = juce::ImageFileFormat::loadFrom (png.getData(), png.getDataSize());
    const auto pack = FramePack::encode (smallStrip(), 3);
    const FramePack reader (pack.getData(), pack.getSize());
    ASSERT_TRUE (reader.isValid());
    EXPECT_EQ (reader.getNumFrames(), 3);
    EXPECT_EQ (reader.getWidth(), 3);
    EXPECT_EQ (reader.getFrameHeight(), 2);

    EXPECT_FALSE (reader.isBlank (0));
    EXPECT_TRUE (reader.isBlank (1));
    EXPECT_FALSE (reader.isBlank (2));

    for (int i = 0; i < 3; ++i)
    {
        const auto frame = reader.decode (i);
        ASSERT_TRUE (frame.isValid());
        EXPECT_EQ (frame.getBounds(), juce::Rectangle<int> (3, 2));

        for (auto [x, y] : { std::pair { 0, 0 }, { 2, 1 } })
            EXPECT_EQ (frame.getPixelAt (x, y), strip.getPixelAt (x, 2 * i + y)) << "frame " << i;
    }

    for (auto index : { -1, 3 })
    {
        EXPECT_FALSE (reader.decode (index).isValid());
        EXPECT_FALSE (reader.isBlank (index));
    }
}

TEST (FramePack, aStripThatCannotBeSplitGivesNoPack)
{
    EXPECT_TRUE (FramePack::encode (smallStrip(), 4).isEmpty());
    EXPECT_TRUE (FramePack::encode (smallStrip(), 0).isEmpty());
    EXPECT_TRUE (FramePack::encode ({}, 1).isEmpty());
}

TEST (FramePack, damagedDataReadsAsNoPackOrNoFrame)
{
    const auto good = FramePack::encode (smallStrip(), 3);
    ASSERT_FALSE (good.isEmpty());
    const auto words = [&] (int i) { return juce::ByteOrder::littleEndianInt (static_cast<const char*> (good.getData()) + 4 * i); };

    struct Case
    {
        const char* what;
        std::function<void (juce::MemoryBlock&)> damage;
        bool packValid;
    };

    const Case cases[] = {
        { "wrong tag", [&] (juce::MemoryBlock& b) { putWord (b, 0, 0x12345678); }, false },
        { "no frames", [&] (juce::MemoryBlock& b) { putWord (b, 1, 0); }, false },
        { "more frames than the index holds", [&] (juce::MemoryBlock& b) { putWord (b, 1, 1000); }, false },
        { "truncated inside the index", [&] (juce::MemoryBlock& b) { b.setSize (4 * 7); }, false },
        { "truncated inside the last frame", [&] (juce::MemoryBlock& b) { b.setSize (b.getSize() - 1); }, false },
        { "offsets out of order", [&] (juce::MemoryBlock& b) { putWord (b, 6, words (7) + 1); }, false },
        { "first frame overlapping the index", [&] (juce::MemoryBlock& b) { putWord (b, 5, 4); }, false },
        { "frame bytes that are no PNG", [&] (juce::MemoryBlock& b) { static_cast<char*> (b.getData())[words (5) + 1] ^= 0x55; }, true },
        { "frames larger than the index says", [&] (juce::MemoryBlock& b) { putWord (b, 3, 1); }, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto damaged = good;
        c.damage (damaged);
        const FramePack reader (damaged.getData(), damaged.getSize());
        EXPECT_EQ (reader.isValid(), c.packValid);
        EXPECT_FALSE (reader.decode (0).isValid());
    }

    EXPECT_FALSE (FramePack (nullptr, 0).isValid());
}
