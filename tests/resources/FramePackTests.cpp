/*
 * Tests FramePack, which stores a strip's frames separately, using small strips built in code and
 * packs damaged one word at a time. encode packs whole frames and encodeSteps also packs the
 * changes from one frame to the next. A FramePack built over the bytes reads them back: isValid
 * covers the header and index, while decode, isBlank and step can each fail for one frame. Damage
 * goes through putWord and is read back through words(i), both on little-endian 32-bit words whose
 * frame offsets start at word 5.
 */
#include <gtest/gtest.h>

#include "resources/BlockChanges.h"
#include "resources/FramePack.h"
#include "support/Pixels.h"

#include <cstring>
#include <functional>

namespace
{
    using testpixels::sameBytes;

    // Three frames of 3x2: opaque red, wholly transparent, half-transparent blue.
    juce::Image smallStrip()
    {
        // The strip is cleared to transparent, so frame 1 (rows 2-3) stays wholly transparent.
        juce::Image strip (juce::Image::ARGB, 3, 6, true);
        strip.clear ({ 0, 0, 3, 2 }, juce::Colours::red);
        // Frame 2 covers rows 4-5.
        strip.clear ({ 0, 4, 3, 2 }, juce::Colours::blue.withAlpha ((juce::uint8) 128));
        return strip;
    }

    void putWord (juce::MemoryBlock& pack, int wordIndex, juce::uint32 value)
    {
        // Writes the word little-endian, to match the littleEndianInt reads of the pack.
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

    // Indices -1 and 3 lie outside frames 0-2.
    for (auto index : { -1, 3 })
    {
        EXPECT_FALSE (reader.decode (index).isValid());
        EXPECT_FALSE (reader.isBlank (index));
    }
}

TEST (FramePack, aStripThatCannotBeSplitGivesNoPack)
{
    // Six rows do not split into 4 equal frames, and 0 frames or an empty image also give an empty
    // block.
    EXPECT_TRUE (FramePack::encode (smallStrip(), 4).isEmpty());
    EXPECT_TRUE (FramePack::encode (smallStrip(), 0).isEmpty());
    EXPECT_TRUE (FramePack::encode ({}, 1).isEmpty());
}

TEST (FramePack, damagedDataReadsAsNoPackOrNoFrame)
{
    const auto good = FramePack::encode (smallStrip(), 3);
    ASSERT_FALSE (good.isEmpty());
    // Always reads the undamaged pack, so damage computed from it is not affected by earlier
    // cases.
    const auto words = [&] (int i) { return juce::ByteOrder::littleEndianInt (static_cast<const char*> (good.getData()) + 4 * i); };

    struct Case
    {
        const char* what;
        std::function<void (juce::MemoryBlock&)> damage;
        bool packValid;
    };

    // packValid false means the reader rejects the pack as a whole; true means the index reads but
    // frame 0 still fails to decode. A size of 4 * 7 bytes keeps words 0-6 and cuts off the offset
    // at word 7. Offset 4 points the first frame into the header. The PNG damage flips a byte just
    // after frame 0's offset.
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
        // Each case damages a fresh copy, so damage never accumulates across cases.
        auto damaged = good;
        c.damage (damaged);
        const FramePack reader (damaged.getData(), damaged.getSize());
        EXPECT_EQ (reader.isValid(), c.packValid);
        EXPECT_FALSE (reader.decode (0).isValid());
    }

    // A null pointer with size 0 gives an invalid reader.
    EXPECT_FALSE (FramePack (nullptr, 0).isValid());
}

namespace
{
    // Four frames of 20x12 over a half-clear blue: a red dot that moves, and a
    // green block in the middle two frames only.
    juce::Image movingStrip()
    {
        // Not cleared, because the fill on the next line covers every pixel.
        juce::Image strip (juce::Image::ARGB, 20, 48, false);
        strip.clear (strip.getBounds(), juce::Colours::blue.withAlpha ((juce::uint8) 200));

        // The red dot sits at x = 3 + 4f in row 5 of frame f, so x runs 3, 7, 11, 15.
        for (int f = 0; f < 4; ++f)
            strip.clear ({ 3 + 4 * f, 12 * f + 5, 1, 1 }, juce::Colours::red);

        // The green block covers x 17-18 in rows 1-2 of frames 1 and 2 (strip rows 13-14 and
        // 25-26).
        strip.clear ({ 17, 12 + 1, 2, 2 }, juce::Colours::green.withAlpha ((juce::uint8) 90));
        strip.clear ({ 17, 24 + 1, 2, 2 }, juce::Colours::green.withAlpha ((juce::uint8) 90));
        return strip;
    }
}

TEST (FramePack, aPackOfStepsGivesTheSameFramesAsAPackOfFramesAndEachStepItsChangedBlocks)
{
    const auto strip = movingStrip();
    const auto framesPack = FramePack::encode (strip, 4), stepsPack = FramePack::encodeSteps (strip, 4);
    const FramePack frames (framesPack.getData(), framesPack.getSize()), steps (stepsPack.getData(), stepsPack.getSize());
    ASSERT_TRUE (steps.isValid());
    EXPECT_TRUE (steps.hasSteps());
    EXPECT_FALSE (frames.hasSteps());
    EXPECT_EQ (steps.getNumFrames(), 4);
    EXPECT_EQ (steps.getWidth(), 20);
    EXPECT_EQ (steps.getFrameHeight(), 12);

    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_TRUE (sameBytes (steps.decode (i), frames.decode (i)));
        EXPECT_FALSE (steps.isBlank (i));

        // Frame i - 1 brought forward by the step is frame i; the step's
        // blocks are where the two differ.
        const auto before = frames.decode ((i + 3) % 4), after = frames.decode (i);
        const auto step = steps.step (i);
        ASSERT_TRUE (step.valid);
        std::vector<juce::Rectangle<int>> blocks;

        for (auto area : BlockChanges::compare (before, after))
            blocks.push_back (area);

        EXPECT_EQ (step.areas, blocks);
        EXPECT_FALSE (step.areas.empty()) << "every step of this strip moves the dot";
        auto pixels = step.pixels;
        auto brought = before.createCopy();
        // The step's pixels stack its blocks top to bottom in the order of areas, and top tracks
        // where the next block begins.
        int top = 0;

        for (auto area : step.areas)
        {
            const juce::Image::BitmapData from (pixels, 0, top, area.getWidth(), area.getHeight(), juce::Image::BitmapData::readOnly);
            juce::Image::BitmapData to (brought, area.getX(), area.getY(), area.getWidth(), area.getHeight(), juce::Image::BitmapData::writeOnly);

            for (int y = 0; y < area.getHeight(); ++y)
                std::memcpy (to.getLinePointer (y), from.getLinePointer (y), (size_t) (area.getWidth() * from.pixelStride));

            top += area.getHeight();
        }

        EXPECT_TRUE (sameBytes (brought, after));
        // With false as its second argument, step must still report the same areas.
        EXPECT_EQ (steps.step (i, false).areas, step.areas) << "the areas alone";
    }

    // A strip that does not move has steps with nothing in them.
    juce::Image stillStrip (juce::Image::ARGB, 3, 2, true);
    stillStrip.clear (stillStrip.getBounds(), juce::Colours::red);
    const auto still = FramePack::encodeSteps (stillStrip, 1);
    const FramePack stillPack (still.getData(), still.getSize());
    // With one frame, step 0 leads from frame 0 to itself, so it is valid but has no areas.
    ASSERT_TRUE (stillPack.step (0).valid);
    EXPECT_TRUE (stillPack.step (0).areas.empty());

    for (auto index : { -1, 4 })
    {
        // Indices -1 and 4 lie outside frames 0-3.
        EXPECT_FALSE (steps.step (index).valid);
        EXPECT_FALSE (steps.decode (index).isValid());
    }

    EXPECT_FALSE (frames.step (1).valid) << "a pack of frames has no steps";
}

TEST (FramePack, damagedStepsReadAsNoStepAndNoFrameFromThemOn)
{
    const auto good = FramePack::encodeSteps (movingStrip(), 4);
    ASSERT_FALSE (good.isEmpty());
    const auto words = [&] (int i) { return juce::ByteOrder::littleEndianInt (static_cast<const char*> (good.getData()) + 4 * i); };

    // The index has 4 + 2 offsets; the step into frame 2 is entry 2, whose
    // words (the block count, then x, y, width, height of each) need not be
    // aligned in the pack.
    const auto stepStart = words (5 + 2);
    const auto stepWord = [&] (int i) { return juce::ByteOrder::littleEndianInt (static_cast<const char*> (good.getData()) + stepStart + 4 * (juce::uint32) i); };
    const auto putStepWord = [&] (juce::MemoryBlock& b, int i, juce::uint32 value) {
        const auto bytes = juce::ByteOrder::swapIfBigEndian (value);
        std::memcpy (static_cast<char*> (b.getData()) + stepStart + 4 * (juce::uint32) i, &bytes, 4);
    };
    // Needs at least one block, which holds because the dot moves from frame 1 to frame 2.
    ASSERT_GT (stepWord (0), 0u);
    // The step holds a 4-byte count plus 16 bytes per block, so two blocks end at stepStart + 36,
    // where the pixels begin.
    const auto blocksEnd = stepStart + 4 + 16 * stepWord (0);

    struct Case
    {
        const char* what;
        std::function<void (juce::MemoryBlock&)> damage;
        bool packValid;
    };

    // The step words are 1 for the first block's x, 3 for its width and 4 for its height. An x of
    // 20 lies at the right edge of a 20-wide frame, and a height of 13 exceeds the 12-row frame.
    // The last case removes the pixel bytes from blocksEnd to entry 3's offset, and lowers offsets
    // 3-5 by the removed length.
    const Case cases[] = {
        { "an index too short for the steps", [&] (juce::MemoryBlock& b) { b.setSize (4 * (5 + 5)); }, false },
        { "more blocks than the step holds", [&] (juce::MemoryBlock& b) { putStepWord (b, 0, 100000); }, true },
        { "a block right of the frame", [&] (juce::MemoryBlock& b) { putStepWord (b, 1, 20); }, true },
        { "a block reaching below the frame", [&] (juce::MemoryBlock& b) { putStepWord (b, 4, 13); }, true },
        { "a block without width", [&] (juce::MemoryBlock& b) { putStepWord (b, 3, 0); }, true },
        { "blocks taller than their pixels", [&] (juce::MemoryBlock& b) { putStepWord (b, 4, stepWord (4) + 1); }, true },
        { "pixels that are no PNG", [&] (juce::MemoryBlock& b) { static_cast<char*> (b.getData())[blocksEnd + 1] ^= 0x55; }, true },
        { "a step with blocks but no pixels", [&] (juce::MemoryBlock& b) {
             const auto cut = words (5 + 3) - blocksEnd;
             auto* data = static_cast<char*> (b.getData());
             std::memmove (data + blocksEnd, data + words (5 + 3), b.getSize() - words (5 + 3));
             b.setSize (b.getSize() - cut);

             for (int entry = 3; entry <= 5; ++entry)
                 putWord (b, 5 + entry, words (5 + entry) - cut);
         },
          true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto damaged = good;
        c.damage (damaged);
        const FramePack reader (damaged.getData(), damaged.getSize());
        EXPECT_EQ (reader.isValid(), c.packValid);

        // An invalid pack has no frames to check one by one.
        if (! c.packValid)
            continue;

        // Steps build on each other in order, so damage to the step into frame 2 spoils frames 2
        // and 3 but leaves frame 1 readable.
        EXPECT_TRUE (reader.step (1).valid) << "the steps before it read";
        EXPECT_TRUE (reader.decode (1).isValid());
        EXPECT_FALSE (reader.step (2).valid);
        EXPECT_FALSE (reader.decode (2).isValid());
        EXPECT_FALSE (reader.decode (3).isValid());
    }
}
