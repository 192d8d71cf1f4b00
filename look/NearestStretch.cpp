#include "look/NearestStretch.h"

#include "look/MappedImageType.h"

#include <cstring>
#include <vector>

namespace
{
    void stretch (const juce::Image& source, juce::Image& result)
    {
        const auto width = result.getWidth(), height = result.getHeight();
        const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData to (result, juce::Image::BitmapData::writeOnly);
        const auto stride = (size_t) from.pixelStride;

        // The byte offset of the source pixel under each column's centre.
        std::vector<size_t> columns ((size_t) width);

        for (int x = 0; x < width; ++x)
            columns[(size_t) x] = stride * (size_t) juce::jmin (source.getWidth() - 1, (int) (((int64_t) x * 2 + 1) * source.getWidth() / (2 * width)));

        int previousRow = -1;

        for (int y = 0; y < height; ++y)
        {
            const auto row = juce::jmin (source.getHeight() - 1, (int) (((int64_t) y * 2 + 1) * source.getHeight() / (2 * height)));
            auto* target = to.getLinePointer (y);

            // Rows that take the same source row (any enlargement) are copied whole.
            if (row == previousRow)
            {
                std::memcpy (target, to.getLinePointer (y - 1), stride * (size_t) width);
                continue;
            }

            previousRow = row;
            const auto* line = from.getLinePointer (row);

            if (stride == 4)
            {
                auto* out = reinterpret_cast<juce::uint32*> (target);

                for (int x = 0; x < width; ++x)
                {
                    juce::uint32 pixel;
                    std::memcpy (&pixel, line + columns[(size_t) x], 4);
                    out[x] = pixel;
                }
            }
            else
            {
                for (int x = 0; x < width; ++x)
                    std::memcpy (target + stride * (size_t) x, line + columns[(size_t) x], stride);
            }
        }
    }
}

namespace neareststretch
{
    juce::Image stretched (const juce::Image& source, juce::Rectangle<int> size)
    {
        if (! source.isValid() || size.isEmpty())
            return {};

        if (source.getBounds() == size.withZeroOrigin())
            return source;

        auto result = MappedImageType::image (source.getFormat(), size.getWidth(), size.getHeight(), false);
        stretch (source, result);
        return result;
    }

    juce::Image stretchedInto (const juce::Image& source, juce::Rectangle<int> size, juce::Image& buffer)
    {
        if (! source.isValid() || size.isEmpty())
            return {};

        if (source.getBounds() == size.withZeroOrigin())
            return source;

        const auto width = size.getWidth(), height = size.getHeight();

        if (buffer.getFormat() != source.getFormat() || buffer.getWidth() < width || buffer.getHeight() < height)
            buffer = MappedImageType::image (source.getFormat(), juce::jmax (buffer.getWidth(), width + width / 2),
                                             juce::jmax (buffer.getHeight(), height + height / 2), false);

        auto result = buffer.getClippedImage ({ width, height });
        stretch (source, result);
        return result;
    }
}
