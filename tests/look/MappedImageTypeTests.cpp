/*
 * Checks that MappedImageType images, kept in memory mappings once large enough, draw, copy and
 * convert pixel for pixel like the framework's own images in every format. It checks that the
 * frame makers return mapped images at a window's size. PictureStore's worker must give a mapped
 * picture's pages memory without losing what the message thread painted meanwhile. Large-page
 * pictures must start on and span whole 2 MB pages and be fully unmapped when let go. Helpers draw
 * a gradient ellipse and a line, compare two images, and measure the resident share of an image's
 * pages with mincore.
 */
#include <gtest/gtest.h>

#include "look/FrameMaker.h"
#include "look/MappedImageType.h"
#include "look/PictureStore.h"
#include "look/NearestStretch.h"
#include "look/Resampler.h"
#include "support/Mappings.h"
#include "support/MessagePump.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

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
        // Sizes and format are checked first so the pixel loop never reads outside either image.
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
        // A new mapped image must read exactly like the framework's cleared image of the same
        // format and size.
        EXPECT_TRUE (sameFormatAndPixels (mapped, juce::Image (format, width, 203, true))) << "cleared";

        juce::Image own (format, width, 203, true);
        drawSomething (mapped);
        drawSomething (own);
        EXPECT_TRUE (sameFormatAndPixels (mapped, own)) << "drawn";

        // The copy is expected to be mapped too, and to hold pixels of its own: clearing the
        // original green must leave the copy equal to the drawn heap image.
        auto copy = mapped.createCopy();
        EXPECT_TRUE (MappedImageType::isMapped (copy));
        mapped.clear (mapped.getBounds(), juce::Colours::green);
        EXPECT_TRUE (sameFormatAndPixels (copy, own)) << "a copy keeps its pixels when the first changes";

        // Converts to a format other than the case's own: ARGB goes to RGB, the others to ARGB.
        const auto other = format == juce::Image::ARGB ? juce::Image::RGB : juce::Image::ARGB;
        EXPECT_TRUE (sameFormatAndPixels (copy.convertedToFormat (other), own.convertedToFormat (other))) << "converted";
    }

    // 40 x 30 ARGB is 4800 bytes, kept on the heap rather than mapped.
    EXPECT_FALSE (MappedImageType::isMapped (MappedImageType::image (juce::Image::ARGB, 40, 30, false))) << "a small picture stays on the heap";
}

TEST (MappedImageType, PicturesMadeAtAWindowsSizeLiveInMappingsOfTheirOwn)
{
    juce::Image art (juce::Image::ARGB, 240, 100, true);
    drawSomething (art);
    // A window of 1152 x 492 from art of 240 x 100; each of the three producers must hand back a
    // mapped result.
    const juce::Rectangle<int> window { 1152, 492 };

    EXPECT_TRUE (MappedImageType::isMapped (FrameMaker::scaled (art, window))) << "a still frame";
    EXPECT_TRUE (MappedImageType::isMapped (Resampler (art.getBounds(), window).resample (art))) << "an animation's frame";
    EXPECT_TRUE (MappedImageType::isMapped (neareststretch::stretched (art, window))) << "a stand-in";
}

namespace
{
    // The share of a picture's pages that have their memory now.
    double residentShare (const juce::Image& image)
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        const auto page = (uintptr_t)::sysconf (_SC_PAGESIZE);
        // The start is rounded down to a page boundary and the end is the last byte of the last
        // row. For RGB 1200 x 600 the stride is 3600, giving 2,160,000 bytes, which is 528 pages
        // of 4096 bytes when aligned.
        const auto start = (uintptr_t) pixels.data & ~(page - 1);
        const auto end = (uintptr_t) pixels.data + (size_t) pixels.lineStride * (size_t) pixels.height;
        std::vector<unsigned char> resident ((end - start + page - 1) / page);

        // mincore fills one byte per page, and its low bit set means the page is resident.
        if (::mincore (reinterpret_cast<void*> (start), end - start, resident.data()) != 0)
            return -1.0;

        return (double) std::count_if (resident.begin(), resident.end(), [] (unsigned char r) { return (r & 1) != 0; })
               / (double) resident.size();
    }
}

TEST (MappedImageType, APicturesPagesAreGivenTheirMemoryOnAWorkerAndWhatItHoldsIsKept)
{
    // Large enough for a mapping of its own; painted into at its top while
    // the worker runs, as the message thread paints a first band.
    auto picture = MappedImageType::image (juce::Image::RGB, 1200, 600, false);
    ASSERT_TRUE (MappedImageType::isMapped (picture));
    // Made with clearImage false, the mapping's pages are not yet touched, so few or none are
    // resident.
    ASSERT_LT (residentShare (picture), 0.1) << "fresh pages have no memory yet";

    // The worker is handed the picture while the message thread paints its top 40 rows: both must
    // end with every page resident and the orange band intact.
    PictureStore::getInstance()->populateSoon (picture);
    {
        juce::Graphics g (picture);
        g.setColour (juce::Colours::orange);
        g.fillRect (0, 0, 1200, 40);
    }

    ASSERT_TRUE (testpump::until ([&] { return residentShare (picture) >= 1.0; }));
    EXPECT_EQ (picture.getPixelAt (600, 20), juce::Colours::orange);
    // Untouched rows of the uncleared RGB picture are expected to read as opaque black, as
    // zero-filled pixels do.
    EXPECT_EQ (picture.getPixelAt (600, 300), juce::Colour (0xff000000)) << "the rest still reads as it was";

    // A small picture lives on the heap: nothing of it is the worker's to touch.
    juce::Image small (juce::Image::RGB, 20, 20, true);
    PictureStore::getInstance()->populateSoon (small);
    // A heap image must be left unmapped, even when handed to the store.
    EXPECT_FALSE (MappedImageType::isMapped (small));
}

TEST (MappedImageType, APicturePaintedWholeAtOnceSpansWholeLargePagesAndGivesThemAllBack)
{
    // The panel's picture at a display scale of 2: 4.7 MB, not a whole number
    // of large pages.
    constexpr uintptr_t largePage = 2 * 1024 * 1024;
    // 1924 x 3 bytes x 822 rows is 4,744,584 bytes, about 2.26 large pages. The mapping should
    // therefore round up to 3 pages, 6,291,456 bytes, starting on a 2 MB boundary.
    auto picture = MappedImageType::image (juce::Image::RGB, 1924, 822, false, MappedImageType::Pages::large);
    ASSERT_TRUE (MappedImageType::isMapped (picture));

    const auto mapping = testmappings::mappingHolding (testmappings::pixelsOf (picture));
    ASSERT_TRUE (mapping.found);
    EXPECT_EQ ((uintptr_t) testmappings::pixelsOf (picture), mapping.start) << "the picture begins its mapping";
    EXPECT_EQ (mapping.start % largePage, 0u);
    EXPECT_EQ ((mapping.end - mapping.start) % largePage, 0u) << "its last part on a large page too";
    EXPECT_GE (mapping.end - mapping.start, (uintptr_t) (1924 * 3 * 822));

    // Eligibility is checked only where the system offers large pages at all.
    if (testmappings::largePagesOffered())
    {
        EXPECT_TRUE (mapping.largePagesEligible);
    }

    // Drawn, copied and cleared as any other picture.
    juce::Image own (juce::Image::RGB, 1924, 822, true);
    // Cleared first because it was made uncleared, so it starts like the cleared heap image.
    picture.clear (picture.getBounds());
    drawSomething (picture);
    drawSomething (own);
    EXPECT_TRUE (sameFormatAndPixels (picture, own));

    // Let go: nothing of the mapping stays, its unused end included.
    picture = {};
    EXPECT_FALSE (testmappings::mappingHolding (reinterpret_cast<void*> (mapping.start)).found);
    EXPECT_FALSE (testmappings::mappingHolding (reinterpret_cast<void*> (mapping.end - 1)).found);
}
