/*
 * Checks visibletiles::of. It cuts a picture into square tiles and returns the tiles holding any
 * non-zero pixel, joined into runs along each row of tiles, with the edge tiles cut to the
 * picture. An RGB picture gives no tiles. The listed helper turns the result into one string, so
 * order and joining are compared exactly.
 */
#include <gtest/gtest.h>

#include "look/VisibleTiles.h"

namespace
{
    // Joins each rectangle's "x y w h" text with " | ", so two runs and one wider run give
    // different strings.
    juce::String listed (const juce::RectangleList<int>& tiles)
    {
        juce::StringArray parts;

        for (auto r : tiles)
            parts.add (r.toString());

        return parts.joinIntoString (" | ");
    }
}

TEST (VisibleTiles, TheTilesHoldingAnyPixelNotWhollyClearJoinedAlongEachRow)
{
    // 21 x 13 pixels in tiles of 8: three columns (the last 5 wide), two rows
    // (the last 5 high).
    struct Case
    {
        const char* name;
        std::vector<std::pair<juce::Point<int>, juce::uint32>> pixels;
        const char* tiles;
    };

    // In "a run reaching the right edge", x 9 and x 20 lie in columns 1 and 2, so the run starts
    // at 8 and is 21 - 8 = 13 wide.
    const Case cases[] {
        { "all clear", {}, "" },
        { "one faint pixel, first tile", { { { 0, 0 }, 0x01000000 } }, "0 0 8 8" },
        { "colour with no alpha still counts", { { { 7, 7 }, 0x00000001 } }, "0 0 8 8" },
        { "two tiles side by side are one run", { { { 7, 3 }, 0xff000000 }, { { 8, 3 }, 0xff000000 } }, "0 0 16 8" },
        { "the cut tiles at the right and bottom edges", { { { 20, 12 }, 0x80402010 } }, "16 8 5 5" },
        { "a run reaching the right edge", { { { 9, 0 }, 0xff000000 }, { { 20, 0 }, 0xff000000 } }, "8 0 13 8" },
        { "apart in a row, and a row below", { { { 0, 2 }, 0xff000000 }, { { 17, 2 }, 0xff000000 }, { { 10, 9 }, 0xff000000 } }, "0 0 8 8 | 16 0 5 8 | 8 8 8 5" },
    };

    for (const auto& c : cases)
    {
        // True clears the image, so every pixel not set below is all zero.
        juce::Image picture (juce::Image::ARGB, 21, 13, true);

        for (auto [at, argb] : c.pixels)
        {
            // Scoped to each pixel, so the write is complete before visibletiles::of reads the
            // picture.
            juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);
            // The 32-bit value is copied as raw bytes in native order, which sets a single byte
            // where the case names say so.
            std::memcpy (pixels.getPixelPointer (at.x, at.y), &argb, sizeof (argb));
        }

        EXPECT_EQ (listed (visibletiles::of (picture, 8)), juce::String (c.tiles)) << c.name;
    }

    // An RGB picture has no clear pixels, so no tiles are expected whatever it holds.
    EXPECT_TRUE (visibletiles::of (juce::Image (juce::Image::RGB, 21, 13, true), 8).isEmpty()) << "an opaque picture is for a copy";
}
