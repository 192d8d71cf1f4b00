/*
 * Tests neareststretch. stretched makes a nearest-neighbour copy at a new size. stretchedInto
 * reuses a caller's buffer and makes a new one only when a step outgrows it. drawOnto writes a
 * stretched source straight into a software renderer's pixels. Its result must match a plainly
 * stretched and drawn image within the clip alone. It must draw nothing and return false when the
 * transform, the clip shape or the source's alpha rule that out.
 */
#include <gtest/gtest.h>

#include "look/NearestStretch.h"

#include <vector>

TEST (NearestStretch, EachPixelTakesTheSourcePixelUnderItsCentreAndAKeptBufferIsMadeOnlyWhenOutgrown)
{
    for (auto format : { juce::Image::RGB, juce::Image::ARGB })
    {
        // Every pixel of the source differs from every other.
        juce::Image source (format, 7, 5, false);

        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                source.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 30), (juce::uint8) (y * 50), (juce::uint8) 200));

        const auto doubled = neareststretch::stretched (source, { 14, 10 });

        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 14; ++x)
                ASSERT_EQ (doubled.getPixelAt (x, y), source.getPixelAt (x / 2, y / 2)) << format << " " << x << "," << y;

        // Steps of a drag, larger then smaller, into one buffer.
        juce::Image buffer;
        const juce::Rectangle<int> steps[] { { 10, 7 }, { 13, 9 }, { 15, 10 }, { 6, 4 }, { 16, 11 } };
        // The first buffer must already have room for 13 x 9, 15 x 10 and 6 x 4; only 16 x 11
        // outgrows it.
        const bool madeAnew[] { true, false, false, false, true };

        for (size_t i = 0; i < std::size (steps); ++i)
        {
            // before shares the buffer's pixel data, so buffer != before afterwards tells whether
            // stretchedInto replaced the buffer.
            const auto before = buffer;
            const auto into = neareststretch::stretchedInto (source, steps[i], buffer);
            const auto fresh = neareststretch::stretched (source, steps[i]);
            ASSERT_EQ (into.getBounds(), steps[i]);
            // The kept buffer takes the source's pixel format.
            EXPECT_EQ (buffer.getFormat(), format);
            EXPECT_EQ (buffer != before, madeAnew[i]) << steps[i].toString();

            for (int y = 0; y < steps[i].getHeight(); ++y)
                for (int x = 0; x < steps[i].getWidth(); ++x)
                    ASSERT_EQ (into.getPixelAt (x, y), fresh.getPixelAt (x, y)) << steps[i].toString() << " " << x << "," << y;
        }

        EXPECT_EQ (neareststretch::stretchedInto (source, source.getBounds(), buffer), source) << "at its own size, the source itself";
    }
}

TEST (NearestStretch, DrawnOntoARendererItsPixelsAreThoseOfTheStretchedPictureWithinTheClipAlone)
{
    juce::Image source (juce::Image::RGB, 7, 5, false);

    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            source.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 30), (juce::uint8) (y * 50), (juce::uint8) 200));

    const juce::Rectangle<int> area { 3, 2, 11, 8 }; // in the context's coordinates, larger than the source
    const juce::Colour ground (0xff102030);

    struct Case
    {
        float scale;
        juce::Image::PixelFormat target;
        juce::Point<int> origin;
        std::vector<juce::Rectangle<int>> clip; // in the context's coordinates; empty: all of it
    };

    // Cases cover scales 1 and 2, both target formats, a shifted origin, and clips made of
    // separate spots, one reaching past the area's right and bottom.
    const Case cases[] {
        { 1.0f, juce::Image::ARGB, {}, {} },
        { 2.0f, juce::Image::ARGB, {}, {} },
        { 2.0f, juce::Image::RGB, {}, {} },
        { 2.0f, juce::Image::ARGB, { 5, 3 }, {} },
        { 2.0f, juce::Image::ARGB, { 1, 0 }, { { 4, 3, 2, 2 }, { 10, 7, 6, 4 } } }, // two spots apart, one past the area
        { 1.0f, juce::Image::RGB, {}, { { 0, 0, 4, 4 } } },
    };

    for (const auto& c : cases)
    {
        const auto describe = juce::String (c.scale) + "x, target " + juce::String ((int) c.target) + ", origin " + c.origin.toString()
                              + ", spots " + juce::String ((int) c.clip.size());

        // Drawn the way it would be without a renderer's pixels at hand: the
        // stretched picture copied at the device position.
        const auto paint = [&] (bool onto) {
            // A 40 x 30 target filled with a known ground, so any pixel written outside the area
            // or the clip shows up.
            juce::Image pixels (c.target, 40, 30, false);
            pixels.clear (pixels.getBounds(), ground);
            juce::LowLevelGraphicsSoftwareRenderer context (pixels);
            context.addTransform (juce::AffineTransform::scale (c.scale));
            juce::Graphics g (context);
            g.setOrigin (c.origin);

            if (! c.clip.empty())
            {
                juce::RectangleList<int> spots;

                for (auto& r : c.clip)
                    spots.add (r);

                g.reduceClipRegion (spots);
            }

            if (onto)
            {
                EXPECT_TRUE (neareststretch::drawOnto (g, source, area)) << describe;
            }
            else
            {
                // The area in device pixels: at scale 2, 3,2,11,8 becomes 6,4,22,16. The picture
                // is stretched to 22 x 16 and the scale undone so it is copied one to one at that
                // position.
                const auto device = (area.toFloat() * c.scale).toNearestInt();
                const auto stretched = neareststretch::stretched (source, device.withZeroOrigin());
                g.addTransform (juce::AffineTransform::scale (1.0f / c.scale));
                g.drawImageAt (stretched, device.getX(), device.getY());
            }

            return pixels;
        };

        // Both images are painted from the same setup and compared over every pixel, so strays
        // outside the clip count too.
        const auto onto = paint (true), expected = paint (false);

        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ (onto.getPixelAt (x, y), expected.getPixelAt (x, y)) << describe << " at " << x << "," << y;
    }
}

TEST (NearestStretch, DrawnOntoAContextItCannotWriteStraightIntoItDrawsNothingAndSaysSo)
{
    juce::Image source (juce::Image::RGB, 4, 4, false);
    source.clear (source.getBounds(), juce::Colours::red);
    juce::Image translucent (juce::Image::ARGB, 4, 4, true);

    struct Case
    {
        const char* name;
        const juce::Image* source;
        juce::AffineTransform transform;
        bool clipToShape;
    };

    // A scale of 1.5 makes the 7 x 7 area 10.5 device pixels; the other cases are a rotation, an
    // elliptical clip, and an ARGB source.
    const Case cases[] {
        { "an area on no whole device pixels", &source, juce::AffineTransform::scale (1.5f), false },
        { "a rotation", &source, juce::AffineTransform::rotation (0.5f), false },
        { "a clip of another shape", &source, {}, true },
        { "a source with alpha", &translucent, {}, false },
    };

    for (const auto& c : cases)
    {
        juce::Image pixels (juce::Image::ARGB, 20, 20, true);
        juce::LowLevelGraphicsSoftwareRenderer context (pixels);
        context.addTransform (c.transform);
        juce::Graphics g (context);

        if (c.clipToShape)
        {
            juce::Path round;
            round.addEllipse (0.0f, 0.0f, 12.0f, 12.0f);
            g.reduceClipRegion (round);
        }

        EXPECT_FALSE (neareststretch::drawOnto (g, *c.source, { 0, 0, 7, 7 })) << c.name;
        // Pixel 4,4 still transparent black shows nothing was drawn when drawOnto returned false.
        EXPECT_EQ (pixels.getPixelAt (4, 4), juce::Colours::transparentBlack) << c.name;
    }
}
