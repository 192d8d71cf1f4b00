/*
 * Scans the picture in bands a tile high and tests each tile for any pixel whose four bytes are
 * not all zero. Each horizontal run of such tiles goes in as one rectangle, added without merging,
 * so the list keeps one rectangle per run.
 */
#include "look/VisibleTiles.h"

#include <cstring>

namespace visibletiles
{
    juce::RectangleList<int> of (const juce::Image& picture, int tile)
    {
        juce::RectangleList<int> tiles;

        if (! picture.isValid() || picture.getFormat() != juce::Image::ARGB || tile < 1)
            return tiles;

        const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
        const auto width = pixels.width, height = pixels.height;

        for (int top = 0; top < height; top += tile)
        {
            const auto rows = juce::jmin (tile, height - top);
            int runStart = -1;

            // One step past the last tile, which ends a run reaching the edge.
            for (int left = 0;; left += tile)
            {
                bool shows = false;

                if (left < width)
                {
                    const auto columns = juce::jmin (tile, width - left);

                    for (int y = top; y < top + rows && ! shows; ++y)
                    {
                        const auto* line = pixels.getPixelPointer (left, y);

                        for (int x = 0; x < columns; ++x)
                        {
                            juce::uint32 pixel;
                            // Read with memcpy as four bytes, so no alignment is assumed; zero
                            // means all four channel bytes are zero, whatever their order.
                            std::memcpy (&pixel, line + x * pixels.pixelStride, sizeof (pixel));

                            if (pixel != 0)
                            {
                                shows = true;
                                break;
                            }
                        }
                    }
                }

                if (shows && runStart < 0)
                    runStart = left;

                if (! shows && runStart >= 0)
                {
                    // The run ends at the first tile showing nothing, or at the width on the step
                    // past the edge. With width 20 and tile 8, a run from 8 ends at 20, not 24.
                    tiles.addWithoutMerging ({ runStart, top, juce::jmin (left, width) - runStart, rows });
                    runStart = -1;
                }

                if (left >= width)
                    break;
            }
        }

        return tiles;
    }
}
