/*
 * Builds tables for each axis that say which source pixels each destination pixel takes from, and
 * with what integer weights. It then scales in two passes: across each needed source row into
 * 32-bit sums per channel byte, then down those sums into bytes. Weights depend only on a
 * destination pixel's index, so a region reads only the source rows its own rows take from. reach
 * maps a changed source area to the destination area that must be made again.
 */
#include "look/Resampler.h"

#include "look/MappedImageType.h"
#include "platform/MappedMemory.h"

#include <cstring>

namespace
{
    // Weights in parts of `one`: a channel summed across then down stays
    // below 2^32 (255 * one * one plus the half added for rounding).
    constexpr int weightBits = 12;
    constexpr juce::int64 one = 1 << weightBits;

    // Compared with zero-origin rectangles, as getBounds gives, so only an image of exactly those
    // dimensions matches.
    bool isArgbOfSize (const juce::Image& image, juce::Rectangle<int> size)
    {
        return image.isValid() && image.getFormat() == juce::Image::ARGB && image.getBounds() == size;
    }
}

Resampler::Axis Resampler::Axis::between (int sourceLength, int destinationLength)
{
    Axis axis;
    // A source under one pixel counts as one and `to` stays at least one, so no division below is
    // by zero; an empty destination makes no pixels.
    axis.sourceLength = juce::jmax (1, sourceLength);
    axis.destinationLength = juce::jmax (0, destinationLength);
    const juce::int64 from = axis.sourceLength, to = juce::jmax (1, axis.destinationLength);

    for (juce::int64 i = 0; i < axis.destinationLength; ++i)
    {
        juce::int64 firstSource = i;
        std::vector<juce::int64> parts; // of `total`
        juce::int64 total = 1;

        if (from == to)
        {
            parts = { 1 };
        }
        else if (to < from)
        {
            // The pixel covers [i * from, (i + 1) * from) in units of 1 / to.
            const auto low = i * from, high = (i + 1) * from;
            // Source pixel j covers [j * to, (j + 1) * to) in the same units, and the parts are
            // the overlaps, summing to `from`. Shrinking 3 to 2, pixel 0 takes {2, 1} of 3 from
            // sources 0 and 1, and pixel 1 takes {1, 2} from sources 1 and 2.
            firstSource = low / to;
            total = from;

            for (auto j = firstSource; j * to < high; ++j)
                parts.push_back (juce::jmin (high, (j + 1) * to) - juce::jmax (low, j * to));
        }
        else
        {
            // Its centre lies at ((2i + 1) from - to) / (2 to) in source pixels.
            const auto centre = (2 * i + 1) * from - to, unit = 2 * to;
            // A centre before the first source centre clamps to pixel 0, and one at or past the
            // last clamps to the last, both with no fraction, so edges repeat rather than blend.
            // Enlarging 2 to 4 (unit 8), centres -2, 2, 6 and 10 give {8, 0}, {6, 2} and {2, 6}
            // from pixel 0, then {8, 0} from pixel 1.
            firstSource = centre < 0 ? 0 : centre / unit;
            const auto fraction = centre < 0 || firstSource >= from - 1 ? 0 : centre % unit;
            firstSource = juce::jmin (firstSource, from - 1);
            total = unit;
            parts = { unit - fraction, fraction };
        }

        // Rounded to whole parts of `one`, the largest takes up what rounding
        // left over so that every pixel's weights sum to exactly one.
        std::vector<juce::uint32> quantised;
        juce::int64 sum = 0;
        size_t largest = 0;

        for (size_t k = 0; k < parts.size(); ++k)
        {
            // Rounded to nearest: {2, 1} of 3 become 2731 and 1365, summing to 4096. Shrinking 3
            // to 1 gives 1365 three times, and the first, taken as largest on a tie, gets the
            // missing one.
            quantised.push_back ((juce::uint32) ((parts[k] * one + total / 2) / total));
            sum += quantised.back();

            if (parts[k] > parts[largest])
                largest = k;
        }

        quantised[largest] = (juce::uint32) ((juce::int64) quantised[largest] + one - sum);

        // A source pixel of weight nothing is no source at all.
        size_t begin = 0, end = quantised.size();

        // At least one weight stays. This also drops the zero second part of an enlarging edge
        // pixel, which would otherwise name a source pixel past the last.
        while (begin + 1 < end && quantised[begin] == 0)
            ++begin;

        while (end > begin + 1 && quantised[end - 1] == 0)
            --end;

        axis.first.push_back ((int) firstSource + (int) begin);
        axis.count.push_back ((int) (end - begin));
        axis.start.push_back ((int) axis.weights.size());
        axis.weights.insert (axis.weights.end(), quantised.begin() + (long) begin, quantised.begin() + (long) end);
    }

    // A source pixel that no destination pixel takes from keeps the empty range
    // (destinationLength, 0), which the min and max in reach pass over.
    axis.reachStart.assign ((size_t) axis.sourceLength, axis.destinationLength);
    axis.reachEnd.assign ((size_t) axis.sourceLength, 0);

    for (int i = 0; i < axis.destinationLength; ++i)
    {
        for (auto j = axis.first[(size_t) i]; j < axis.first[(size_t) i] + axis.count[(size_t) i]; ++j)
        {
            axis.reachStart[(size_t) j] = juce::jmin (axis.reachStart[(size_t) j], i);
            // Destination pixels come in increasing order, so the last one to take from j sets its
            // end.
            axis.reachEnd[(size_t) j] = i + 1;
        }
    }

    return axis;
}

juce::Range<int> Resampler::Axis::sources (juce::Range<int> destination) const
{
    auto low = sourceLength, high = 0;

    for (auto i = destination.getStart(); i < destination.getEnd(); ++i)
    {
        low = juce::jmin (low, first[(size_t) i]);
        high = juce::jmax (high, first[(size_t) i] + count[(size_t) i]);
    }

    // With an empty destination range, low stays past high; jmax turns that into an empty range
    // rather than a negative length.
    return { low, juce::jmax (low, high) };
}

juce::Range<int> Resampler::Axis::reach (juce::Range<int> source) const
{
    auto low = destinationLength, high = 0;

    for (auto j = source.getStart(); j < source.getEnd(); ++j)
    {
        low = juce::jmin (low, reachStart[(size_t) j]);
        high = juce::jmax (high, reachEnd[(size_t) j]);
    }

    return { low, juce::jmax (low, high) };
}

Resampler::Resampler (juce::Rectangle<int> sourceSize, juce::Rectangle<int> destinationSize)
    : columns (Axis::between (sourceSize.getWidth(), destinationSize.getWidth())),
      rows (Axis::between (sourceSize.getHeight(), destinationSize.getHeight()))
{
}

juce::Rectangle<int> Resampler::reach (juce::Rectangle<int> sourceArea) const
{
    const auto area = sourceArea.getIntersection (getSourceSize());

    if (area.isEmpty())
        return {};

    const auto x = columns.reach (area.getHorizontalRange()), y = rows.reach (area.getVerticalRange());
    return { x.getStart(), y.getStart(), x.getLength(), y.getLength() };
}

juce::Image Resampler::resample (const juce::Image& source) const
{
    if (! isArgbOfSize (source, getSourceSize()))
        return {};

    auto result = MappedImageType::image (juce::Image::ARGB, columns.destinationLength, rows.destinationLength, false);
    resample (source, result, result.getBounds());
    return result;
}

bool Resampler::resample (const juce::Image& source, juce::Image& destination, juce::Rectangle<int> region) const
{
    if (! isArgbOfSize (source, getSourceSize()) || ! isArgbOfSize (destination, getDestinationSize()))
        return false;

    region = region.getIntersection (getDestinationSize());

    if (region.isEmpty())
        return true;

    const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to (destination, juce::Image::BitmapData::readWrite);
    const auto width = region.getWidth(), left = region.getX();

    // Same size on both axes: every weight would be one, so the region's rows are copied as they
    // are, four bytes a pixel.
    if (getSourceSize() == getDestinationSize())
    {
        for (auto y = region.getY(); y < region.getBottom(); ++y)
            std::memcpy (to.getPixelPointer (left, y), from.getPixelPointer (left, y), (size_t) width * 4u);

        return true;
    }

    // Across first, into sums of parts of one per channel, for every source
    // row the region's rows take from; then down, rounding once at the end.
    const auto sourceRows = rows.sources (region.getVerticalRange());
    // Every sum is written before it is read: the block is left uncleared.
    // A whole frame's sums at a large size are megabytes: mapped, as the
    // pictures are, so that freeing them leaves the allocator as it was.
    const auto acrossValues = (size_t) sourceRows.getLength() * (size_t) width * 4u;
    const auto acrossBytes = acrossValues * sizeof (juce::uint32);
    // Small blocks are not mapped; whenever the mapping holds no memory, the heap block takes its
    // place.
    platform::MappedMemory acrossMapped (acrossBytes >= MappedImageType::smallestMapped ? acrossBytes : 0);
    juce::HeapBlock<juce::uint32> acrossHeap;

    if (acrossMapped.data() == nullptr)
        acrossHeap.malloc (acrossValues);

    auto* const acrossStart = acrossMapped.data() != nullptr ? static_cast<juce::uint32*> (acrossMapped.data()) : acrossHeap.get();

    for (auto r = sourceRows.getStart(); r < sourceRows.getEnd(); ++r)
    {
        const auto* line = from.getLinePointer (r);
        auto* out = acrossStart + (size_t) (r - sourceRows.getStart()) * (size_t) width * 4u;

        for (int x = 0; x < width; ++x, out += 4)
        {
            const auto column = (size_t) (left + x);
            // Weights apply to count consecutive pixels from here, one channel byte at a time, so
            // the byte order of the pixels does not matter.
            const auto* pixel = line + (size_t) columns.first[column] * 4u;
            const auto* weight = columns.weights.data() + columns.start[column];
            juce::uint32 sum[4] {};

            for (int k = 0; k < columns.count[column]; ++k, pixel += 4)
                for (int c = 0; c < 4; ++c)
                    sum[c] += weight[k] * pixel[c];

            std::memcpy (out, sum, sizeof (sum));
        }
    }

    const auto values = (size_t) width * 4u;
    std::vector<juce::uint32> down (values);

    for (auto y = region.getY(); y < region.getBottom(); ++y)
    {
        // Each sum starts at half of 2^24, the scale after both passes, so the shift rounds to
        // nearest. A channel of 255 throughout gives 255 * 2^24 + 2^23, which shifts down to 255.
        std::fill (down.begin(), down.end(), 1u << (2 * weightBits - 1));
        const auto* weight = rows.weights.data() + rows.start[(size_t) y];
        // Never negative: sourceRows spans every row that any of the region's rows take from.
        const auto firstRow = rows.first[(size_t) y] - sourceRows.getStart();

        for (int k = 0; k < rows.count[(size_t) y]; ++k)
        {
            const auto* in = acrossStart + (size_t) (firstRow + k) * values;

            for (size_t i = 0; i < values; ++i)
                down[i] += weight[k] * in[i];
        }

        auto* out = to.getPixelPointer (left, y);

        for (size_t i = 0; i < values; ++i)
            out[i] = (juce::uint8) (down[i] >> (2 * weightBits));
    }

    return true;
}
