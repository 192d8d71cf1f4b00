#include <gtest/gtest.h>

#include "look/FrameMaker.h"
#include "look/MappedImageType.h"
#include "look/NearestStretch.h"
#include "look/Resampler.h"

namespace
{
    void drawSomething (juce::Image& image)
    {
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (juce::Colours::red.withAlpha (0.7f), 0.0f, 0.0f,
                                                 juce::Colours::blue, (float) image.getWidth(), (float) image.getHeight(), false));
        g.fillEllipse (image.getBounds().toFloat().reduced (3.5f));
        g.setColour (juce::Colours::white);
        g.drawLine (0.0f, 0.0f, (float) image.getWidth(), (float) image.getHeight(), 2.5f);
    }

    ::testing::AssertionResult sameFormatAndPixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
            return ::testing::AssertionFailure() << "sizes or formats differ";

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y << " differs";

        return ::testing::AssertionSuccess();
    }
}

TEST (MappedImageType, ImagesDrawCopyAndConvertAsTheFrameworksOwnInEveryFormat)
{
    // Odd widths: rows of RGB and single-channel pixels are padded to four bytes.
    const std::pair<juce::Image::PixelFormat, int> cases[] { { juce::Image::ARGB, 301 }, { juce::Image::RGB, 301 }, { juce::Image::SingleChannel, 1001 } };

    for (auto [format, width] : cases)
    {
        SCOPED_TRACE (format);
        auto mapped = MappedImageType::image (format, width, 203, true);
        ASSERT_TRUE (MappedImageType::isMapped (mapped));
        EXPECT_TRUE (sameFormatAndPixels (mapped, juce::Image (format, width, 203, true))) << "cleared";

        juce::Image own (format, width, 203, true);
        drawSomething (mapped);
        drawSomething (own);
        EXPECT_TRUE (sameFormatAndPixels (mapped, own)) << "drawn";

        auto copy = mapped.createCopy();
        EXPECT_TRUE (MappedImageType::isMapped (copy));
        mapped.clear (mapped.getBounds(), juce::Colours::green);
        EXPECT_TRUE (sameFormatAndPixels (copy, own)) << "a copy keeps its pixels when the first changes";

        const auto other = format == juce::Image::ARGB ? juce::Image::RGB : juce::Image::ARGB;
        EXPECT_TRUE (sameFormatAndPixels (copy.convertedToFormat (other), own.convertedToFormat (other))) << "converted";
    }

    EXPECT_FALSE (MappedImageType::isMapped (MappedImageType::image (juce::Image::ARGB, 40, 30, false))) << "a small picture stays on the heap";
}

TEST (MappedImageType, PicturesMadeAtAWindowsSizeLiveInMappingsOfTheirOwn)
{
    juce::Image art (juce::Image::ARGB, 240, 100, true);
    drawSomething (art);
    const juce::Rectangle<int> window { 1152, 492 };

    EXPECT_TRUE (MappedImageType::isMapped (FrameMaker::scaled (art, window))) << "a still frame";
    EXPECT_TRUE (MappedImageType::isMapped (Resampler (art.getBounds(), window).resample (art))) << "an animation's frame";
    EXPECT_TRUE (MappedImageType::isMapped (neareststretch::stretched (art, window))) << "a stand-in";
}
