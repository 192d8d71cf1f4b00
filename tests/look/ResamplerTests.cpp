/*
 * Checks Resampler, which scales an ARGB image from one fixed size to another. The seeded noise
 * images hold premultiplied pixels, some fully clear. The differences helper compares two images
 * byte for byte over an area. Each test walks the scales table: a region resampled alone must
 * equal that region of the whole result and leave the rest of the target alone. A flat colour must
 * come out exact, with no channel above alpha. Every destination pixel changed by a source change
 * must fall inside reach(). Sources or targets of the wrong size or format must be refused.
 */
#include <gtest/gtest.h>

#include "look/Resampler.h"

#include <cstring>

namespace
{
    // Premultiplied pixels of every kind: clear, opaque and in between.
    juce::Image noise (int width, int height, juce::int64 seed)
    {
        // Seeded, so a given seed always yields the same image and failures repeat.
        juce::Random random (seed);
        juce::Image image (juce::Image::ARGB, width, height, false);
        juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // About one pixel in four is fully clear; the rest take any alpha from 0 to 255.
                const auto alpha = (juce::uint8) (random.nextInt (4) == 0 ? 0 : random.nextInt (256));
                auto* p = data.getPixelPointer (x, y);

                // Each byte is drawn from 0 to alpha, so no colour channel exceeds alpha; the
                // alpha byte written here is then overwritten below.
                for (int c = 0; c < 4; ++c)
                    p[c] = alpha == 0 ? 0 : (juce::uint8) random.nextInt (alpha + 1);

                // setAlpha writes alpha into its own byte, whatever byte order PixelARGB uses.
                reinterpret_cast<juce::PixelARGB*> (p)->setAlpha (alpha);
            }

        return image;
    }

    juce::Image filled (juce::Rectangle<int> size, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, size.getWidth(), size.getHeight(), false);
        image.clear (image.getBounds(), colour);
        return image;
    }

    // The places in `area` where the two images' bytes differ.
    juce::RectangleList<int> differences (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        // Both images must cover area; the pixels are read through raw pointers with no bounds
        // check here.
        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
        juce::RectangleList<int> found;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (std::memcmp (da.getPixelPointer (x, y), db.getPixelPointer (x, y), 4) != 0)
                    found.add ({ x, y, 1, 1 });

        return found;
    }

    // A traced label and the source and destination sizes of one scaling case.
    struct Scale
    {
        const char* what;
        juce::Rectangle<int> from, to;
    };

    // Destination sizes are rounded whole pixels, so the two axes' factors can differ: for "1.2",
    // 24 x 1.2 = 28.8 is given as 29.
    const Scale scales[] {
        { "0.5", { 40, 24 }, { 20, 12 } },
        { "0.625", { 40, 24 }, { 25, 15 } },
        { "1", { 40, 24 }, { 40, 24 } },
        { "1.2", { 40, 24 }, { 48, 29 } },
        { "2.4", { 40, 24 }, { 96, 58 } },
        { "narrower and taller", { 40, 24 }, { 31, 50 } },
        { "uneven shrink", { 1914, 530 }, { 1196, 331 } },
    };
}

TEST (Resampler, anyRegionGetsExactlyThePixelsOfTheWholeResult)
{
    for (auto& s : scales)
    {
        SCOPED_TRACE (s.what);
        const Resampler resampler (s.from, s.to);
        const auto source = noise (s.from.getWidth(), s.from.getHeight(), 7);
        // The whole result is the reference each partial resample must match.
        const auto whole = resampler.resample (source);
        ASSERT_EQ (whole.getBounds(), s.to);

        const auto w = s.to.getWidth(), h = s.to.getHeight();
        // A corner pixel, a bottom-right block, an inner block, all but the first column, the last
        // row and a middle column. The fixed {7,3,5,9} still fits the smallest destination of 20 x
        // 12.
        const juce::Rectangle<int> regions[] { { 0, 0, 1, 1 }, { w - 3, h - 2, 3, 2 }, { 7, 3, 5, 9 }, { 1, 0, w - 1, h }, { 0, h - 1, w, 1 }, { w / 2, 1, 1, h - 2 } };

        for (auto region : regions)
        {
            SCOPED_TRACE (region.toString());
            // Prefilled with one colour so any pixel written outside the region shows up against
            // the untouched copy.
            auto part = filled (s.to, juce::Colours::hotpink);
            const auto untouched = part.createCopy();
            ASSERT_TRUE (resampler.resample (source, part, region));
            EXPECT_TRUE (differences (part, whole, region).isEmpty()) << "inside the region";

            // The destination minus the region, as a list of rectangles that are checked one by
            // one.
            auto outside = juce::RectangleList<int> (s.to);
            outside.subtract (region);

            for (auto rest : outside)
                EXPECT_TRUE (differences (part, untouched, rest).isEmpty()) << "outside the region";
        }
    }
}

TEST (Resampler, keepsFlatColourExactAndPixelsPremultiplied)
{
    for (auto& s : scales)
    {
        SCOPED_TRACE (s.what);
        const Resampler resampler (s.from, s.to);
        const auto colour = juce::Colour (0x80336699);
        // A uniform source only comes out byte-exact if each destination pixel's weights add up to
        // one.
        const auto flat = resampler.resample (filled (s.from, colour));
        EXPECT_TRUE (differences (flat, filled (s.to, colour), s.to).isEmpty()) << "weights sum to one";

        const auto scaled = resampler.resample (noise (s.from.getWidth(), s.from.getHeight(), 11));
        const juce::Image::BitmapData data (scaled, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < data.height; ++y)
            for (int x = 0; x < data.width; ++x)
            {
                const auto* p = reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y));
                // A filtered premultiplied pixel must still have no colour channel above its
                // alpha.
                ASSERT_LE (juce::jmax (p->getRed(), p->getGreen(), p->getBlue()), p->getAlpha()) << x << "," << y;
            }
    }

    // At equal sizes the result must be a byte-exact copy of the source.
    const Resampler same ({ 40, 24 }, { 40, 24 });
    const auto source = noise (40, 24, 3);
    EXPECT_TRUE (differences (same.resample (source), source, source.getBounds()).isEmpty()) << "the same size copies";
}

TEST (Resampler, theReachOfAChangedSourceAreaHoldsEveryDestinationPixelThatChanges)
{
    for (auto& s : scales)
    {
        SCOPED_TRACE (s.what);
        const Resampler resampler (s.from, s.to);
        const auto before = noise (s.from.getWidth(), s.from.getHeight(), 5);
        const auto wholeBefore = resampler.resample (before);
        const auto sw = s.from.getWidth(), sh = s.from.getHeight();

        // A corner pixel, the bottom-right 8 x 8, a thin strip, an inner block and the whole last
        // column.
        for (auto area : { juce::Rectangle<int> (0, 0, 1, 1), { sw - 8, sh - 8, 8, 8 }, { 13, 5, 1, 3 }, { 8, 8, 16, 8 }, { sw - 1, 0, 1, sh } })
        {
            SCOPED_TRACE (area.toString());
            auto after = before.createCopy();
            // Opaque white replaces the noise there, so the change is sure to move at least some
            // destination pixels.
            after.clear (area, juce::Colours::white);
            // reach maps a changed source area to the destination rectangle its changes can touch,
            // and it must stay inside the destination.
            const auto reach = resampler.reach (area);
            EXPECT_TRUE (s.to.contains (reach));

            auto outside = juce::RectangleList<int> (s.to);
            outside.subtract (reach);
            const auto wholeAfter = resampler.resample (after);

            for (auto rest : outside)
                EXPECT_TRUE (differences (wholeAfter, wholeBefore, rest).isEmpty()) << "changed outside " << reach.toString();

            // This keeps reach from passing trivially by being placed where nothing changed.
            EXPECT_FALSE (differences (wholeAfter, wholeBefore, reach).isEmpty()) << "the change shows";
        }
    }
}

TEST (Resampler, refusesImagesOfTheWrongSizeOrFormat)
{
    const Resampler resampler ({ 40, 24 }, { 20, 12 });
    auto target = filled ({ 20, 12 }, juce::Colours::black);
    // The source is one column too wide for the 40 x 24 this resampler was built for.
    EXPECT_FALSE (resampler.resample (noise (41, 24, 1), target, target.getBounds()));
    // An RGB source of the right size is still refused for its format.
    EXPECT_FALSE (resampler.resample (juce::Image (juce::Image::RGB, 40, 24, true), target, target.getBounds()));
    auto wrongTarget = filled ({ 21, 12 }, juce::Colours::black);
    EXPECT_FALSE (resampler.resample (noise (40, 24, 1), wrongTarget, wrongTarget.getBounds()));
    // A null source yields an invalid image rather than a scaled one.
    EXPECT_FALSE (resampler.resample (juce::Image()).isValid());
}
