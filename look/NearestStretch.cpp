/*
 * Scales pictures by nearest-neighbour copying, into a new image, into a reusable buffer, or
 * straight onto a software renderer's target pixels. stretched and stretchedInto fill their result
 * through stretch(). drawOnto reads the renderer's saved state for its target image, transform and
 * clip. It draws only under an unrotated, positive, uniform scale landing on whole device pixels,
 * and otherwise returns false so the caller can draw another way.
 */
#include "look/NearestStretch.h"

#include "look/MappedImageType.h"

#include <cstring>
#include <vector>

namespace
{
    using SoftwareState = juce::RenderingHelpers::SoftwareRendererSavedState;
    using RectangleClip = juce::RenderingHelpers::ClipRegions<SoftwareState>::RectangleListRegion;

    // The software renderer keeps the pixels it renders onto, its transform
    // and its clip in a state of its own; a class derived from it may name
    // that state, and the pointer to it so taken reads any renderer's. Never
    // made: it only names.
    struct RendererState : juce::LowLevelGraphicsSoftwareRenderer
    {
        static SoftwareState& of (juce::LowLevelGraphicsSoftwareRenderer& renderer)
        {
            // The member pointer taken through the derived class names the base's protected state
            // stack; dereferenced, it gives the renderer's current state.
            return *(renderer.*(&RendererState::stack));
        }
    };

    // The source pixel under the centre of pixel i of `length` pixels
    // spread over `sourceLength` source pixels.
    int nearest (int i, int length, int sourceLength)
    {
        // Centre sampling in integers: 3 pixels over 10 source pixels give (1, 3, 5) x 10 / 6 = 1,
        // 5, 8; jmin keeps the last index inside the source.
        return juce::jmin (sourceLength - 1, (int) (((int64_t) i * 2 + 1) * sourceLength / (2 * (int64_t) length)));
    }

    template <class Target>
    void stretchOnto (const juce::Image::BitmapData& from, juce::Image::BitmapData& to, juce::Rectangle<int> device,
                      juce::Rectangle<int> part, juce::Point<int> targetOrigin)
    {
        // Source columns are measured from the device rectangle, not the part, so the separate
        // clip parts of one stretch line up.
        std::vector<int> columns ((size_t) part.getWidth());

        for (int x = 0; x < part.getWidth(); ++x)
            columns[(size_t) x] = nearest (part.getX() - device.getX() + x, device.getWidth(), from.width);

        int previousRow = -1;

        for (int y = part.getY(); y < part.getBottom(); ++y)
        {
            const auto row = nearest (y - device.getY(), device.getHeight(), from.height);
            auto* target = to.getPixelPointer (part.getX() - targetOrigin.x, y - targetOrigin.y);

            // A row reading the same source row as the one above is copied from the target row
            // just written; previousRow starts at -1 for each part, so a part's first row is
            // always read from the source.
            if (row == previousRow)
            {
                std::memcpy (target, to.getPixelPointer (part.getX() - targetOrigin.x, y - 1 - targetOrigin.y),
                             (size_t) to.pixelStride * (size_t) part.getWidth());
                continue;
            }

            previousRow = row;
            const auto* line = from.getLinePointer (row);
            auto* out = reinterpret_cast<Target*> (target);

            for (int x = 0; x < part.getWidth(); ++x)
                out[x].set (*reinterpret_cast<const juce::PixelRGB*> (line + 3 * columns[(size_t) x]));
        }
    }

    void stretch (const juce::Image& source, juce::Image& result)
    {
        const auto width = result.getWidth(), height = result.getHeight();
        const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData to (result, juce::Image::BitmapData::writeOnly);
        const auto stride = (size_t) from.pixelStride;

        // The byte offset of the source pixel under each column's centre.
        std::vector<size_t> columns ((size_t) width);

        for (int x = 0; x < width; ++x)
            columns[(size_t) x] = stride * (size_t) nearest (x, width, source.getWidth());

        int previousRow = -1;

        for (int y = 0; y < height; ++y)
        {
            const auto row = nearest (y, height, source.getHeight());
            auto* target = to.getLinePointer (y);

            // Rows that take the same source row (any enlargement) are copied whole.
            if (row == previousRow)
            {
                std::memcpy (target, to.getLinePointer (y - 1), stride * (size_t) width);
                continue;
            }

            previousRow = row;
            const auto* line = from.getLinePointer (row);

            // Four-byte pixels move as whole words; other strides are copied one pixel's bytes at
            // a time.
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

        // A source already at the size comes back itself, sharing its pixels, not as a copy.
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

        // A buffer too small or of another format is replaced by one half again larger than asked,
        // so a gradual enlargement does not remap at every step: 400 x 300 makes a 600 x 450
        // buffer.
        if (buffer.getFormat() != source.getFormat() || buffer.getWidth() < width || buffer.getHeight() < height)
            buffer = MappedImageType::image (source.getFormat(), juce::jmax (buffer.getWidth(), width + width / 2),
                                             juce::jmax (buffer.getHeight(), height + height / 2), false);

        // The result shares the buffer's pixels, so the next call with the same buffer overwrites
        // an image returned earlier.
        auto result = buffer.getClippedImage ({ width, height });
        stretch (source, result);
        return result;
    }

    bool drawOnto (juce::Graphics& g, const juce::Image& source, juce::Rectangle<int> area)
    {
        auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());

        if (renderer == nullptr || source.getFormat() != juce::Image::RGB || area.isEmpty())
            return false;

        auto& state = RendererState::of (*renderer);

        // A null clip leaves nothing to paint, so the call reports success without touching
        // pixels.
        if (state.clip == nullptr)
            return true;

        const auto* clip = dynamic_cast<const RectangleClip*> (state.clip.get());
        const auto targetFormat = state.image.getFormat();

        if (clip == nullptr || (targetFormat != juce::Image::ARGB && targetFormat != juce::Image::RGB))
            return false;

        // Whole device pixels only: a stretch to the nearest pixel, nothing
        // resampled on its way to the screen.
        const auto t = state.transform.getTransform();
        const auto exact = area.toFloat().transformedBy (t);
        const auto device = exact.toNearestInt();

        // At scale 2, an area at (10, 5) of 30 x 20 maps to (20, 10) of 60 x 40 and is drawn; at
        // scale 1.5, an x of 5 lands on 7.5 and the call declines.
        if (t.mat01 != 0.0f || t.mat10 != 0.0f || t.mat00 <= 0.0f || t.mat00 != t.mat11 || device.toFloat() != exact)
            return false;

        const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
        // Only device pixels inside the clip's bounds, the stretched area and the target image are
        // locked for writing.
        const auto reach = clip->clip.getBounds().getIntersection (device).getIntersection (state.image.getBounds());

        if (reach.isEmpty())
            return true;

        juce::Image::BitmapData to (state.image, reach.getX(), reach.getY(), reach.getWidth(), reach.getHeight(),
                                    juce::Image::BitmapData::readWrite);

        // Pixels of a window's own image may be wider than their format says
        // (three colours in four bytes).
        const auto packed = targetFormat == juce::Image::ARGB ? (int) sizeof (juce::PixelARGB) : (int) sizeof (juce::PixelRGB);

        // A source not packed as three bytes a pixel, or a target whose pixels are wider than
        // their format, is declined.
        if (from.pixelStride != (int) sizeof (juce::PixelRGB) || to.pixelStride != packed)
            return false;

        // Each rectangle of the clip list is filled on its own, so pixels inside reach but outside
        // the clip stay untouched.
        for (const auto& r : clip->clip)
        {
            const auto part = r.getIntersection (reach);

            if (part.isEmpty())
                continue;

            if (targetFormat == juce::Image::ARGB)
                stretchOnto<juce::PixelARGB> (from, to, device, part, reach.getPosition());
            else
                stretchOnto<juce::PixelRGB> (from, to, device, part, reach.getPosition());
        }

        return true;
    }
}
