#include <gtest/gtest.h>

#include "look/NearestStretch.h"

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
        const bool madeAnew[] { true, false, false, false, true };

        for (size_t i = 0; i < std::size (steps); ++i)
        {
            const auto before = buffer;
            const auto into = neareststretch::stretchedInto (source, steps[i], buffer);
            const auto fresh = neareststretch::stretched (source, steps[i]);
            ASSERT_EQ (into.getBounds(), steps[i]);
            EXPECT_EQ (buffer.getFormat(), format);
            EXPECT_EQ (buffer != before, madeAnew[i]) << steps[i].toString();

            for (int y = 0; y < steps[i].getHeight(); ++y)
                for (int x = 0; x < steps[i].getWidth(); ++x)
                    ASSERT_EQ (into.getPixelAt (x, y), fresh.getPixelAt (x, y)) << steps[i].toString() << " " << x << "," << y;
        }

        EXPECT_EQ (neareststretch::stretchedInto (source, source.getBounds(), buffer), source) << "at its own size, the source itself";
    }
}
