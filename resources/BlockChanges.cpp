/*
 * Finds which tile-sized squares of two equal images hold any differing byte and returns them as
 * rectangles. It scans each band of rows one pixel line at a time and skips a tile once it is
 * known to differ. Runs of changed tiles in a band become one rectangle, and the whole list is
 * consolidated at the end.
 */
#include "resources/BlockChanges.h"

#include <cstring>
#include <vector>

juce::RectangleList<int> BlockChanges::compare (const juce::Image& a, const juce::Image& b, int tile)
{
    const auto bounds = a.getBounds();

    // Unequal sizes or formats, or a tile of zero or less, mark the union of both bounds as
    // changed.
    if (bounds != b.getBounds() || a.getFormat() != b.getFormat() || tile <= 0)
        return juce::RectangleList<int> (bounds.getUnion (b.getBounds()));

    const juce::Image::BitmapData pixelsA (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pixelsB (b, juce::Image::BitmapData::readOnly);
    const auto width = bounds.getWidth(), height = bounds.getHeight();
    const auto columns = (width + tile - 1) / tile;

    juce::RectangleList<int> changed;
    std::vector<bool> rowOfTiles ((size_t) columns);

    for (int top = 0; top < height; top += tile)
    {
        const auto bottom = juce::jmin (height, top + tile);
        std::fill (rowOfTiles.begin(), rowOfTiles.end(), false);

        for (int y = top; y < bottom; ++y)
        {
            const auto* lineA = pixelsA.getLinePointer (y);
            const auto* lineB = pixelsB.getLinePointer (y);

            for (int column = 0; column < columns; ++column)
            {
                if (rowOfTiles[(size_t) column])
                    continue;

                const auto left = column * tile;
                // The last column can be narrower. For a width of 20 and a tile of 8 it covers x
                // 16 to 19, so 4 pixels times the stride are compared.
                const auto bytes = (size_t) ((juce::jmin (width, left + tile) - left) * pixelsA.pixelStride);
                const auto offset = (size_t) (left * pixelsA.pixelStride);

                if (std::memcmp (lineA + offset, lineB + offset, bytes) != 0)
                    rowOfTiles[(size_t) column] = true;
            }
        }

        // Runs of changed tiles along the row become one rectangle each.
        for (int column = 0; column < columns;)
        {
            if (! rowOfTiles[(size_t) column])
            {
                ++column;
                continue;
            }

            const auto first = column;

            while (column < columns && rowOfTiles[(size_t) column])
                ++column;

            // The right edge is clamped to the width in the same way, and the bottom was already
            // clamped to the height.
            changed.addWithoutMerging (juce::Rectangle<int>::leftTopRightBottom (first * tile, top, juce::jmin (width, column * tile), bottom));
        }
    }

    changed.consolidate();
    return changed;
}
