/*
 * Checks the editor's pictures against a table of what each should be, and checks that their
 * frames show what their frame index means. Each test assembles a whole strip with
 * wholestrips::assemble, cuts it into frames with frameOf, and measures pixels with the counting,
 * luminance and centroid helpers. ArtworkInventory supplies each picture's number, frame count,
 * theme and partner. The table, the inventory and the numbers that assemble accepts must all
 * agree. The last tests compare every decoded frame byte for byte with the drawn PNG, and check
 * that bad numbers or indices give no frame.
 */
#include <gtest/gtest.h>

#include "resources/ArtworkInventory.h"
#include "resources/ImageRegistry.h"
#include "support/Pixels.h"
#include "support/WholeStrips.h"

#include <cmath>
#include <cstring>
#include <set>

using testpixels::samePixels;

namespace
{
    using artwork::ArtworkInventory;
    using artwork::Theme;

    // Every picture the editor loads, as its components name it: the dark
    // number, the bright number (-1: one picture serves both themes; 0: the
    // picture is shown in the dark theme only), pixel size and frame count.
    struct ExpectedPicture
    {
        // height is that of the whole strip, so one frame is height / frames rows: 4114 / 121
        // gives 34. A bright value above 0 is the partner's number.
        int dark, bright, width, height, frames;
    };

    // A paired row is checked once for each of its two numbers, so the dark and bright pictures
    // must have the same size and frame count.
    const ExpectedPicture expectedPictures[] = {
        // button strips
        { 79, -1, 60, 76, 2 },
        { 80, -1, 58, 76, 2 },
        { 86, -1, 60, 76, 2 },
        { 81, -1, 58, 76, 2 },
        { 92, -1, 96, 76, 2 },
        { 93, -1, 64, 152, 4 },
        { 103, -1, 62, 76, 2 },
        { 1, -1, 22, 76, 2 },
        { 2, -1, 22, 76, 2 },
        { 25, 129, 50, 48, 2 },
        { 85, -1, 65, 76, 2 },
        { 73, -1, 75, 88, 2 },
        { 48, 139, 111, 132, 2 },
        { 47, 138, 111, 132, 2 },
        { 74, -1, 48, 88, 2 },
        { 83, -1, 65, 76, 2 },
        { 18, 72, 65, 64, 2 },
        { 77, -1, 50, 100, 2 },
        // knob strips, lit strips and detent pictures
        { 84, -1, 77, 114, 3 },
        { 95, -1, 120, 4114, 121 },
        { 100, -1, 120, 4114, 121 },
        { 28, 99, 152, 40703, 101 },
        { 27, 97, 152, 40703, 101 },
        { 45, 136, 152, 40703, 101 },
        { 44, 134, 152, 40703, 101 },
        { 37, 121, 225, 31725, 141 },
        { 36, 120, 225, 1575, 7 },
        { 31, 112, 190, 19844, 121 },
        { 30, 113, 190, 164, 1 },
        { 33, 114, 138, 16698, 121 },
        { 32, 115, 138, 138, 1 },
        { 35, 116, 40, 3240, 81 },
        { 34, 117, 40, 40, 1 },
        { 21, 107, 138, 16698, 121 },
        { 19, 76, 304, 7869, 61 },
        { 17, 75, 304, 7869, 61 },
        { 24, 108, 138, 16698, 121 },
        { 23, 109, 138, 138, 1 },
        { 29, 110, 138, 16698, 121 },
        { 26, 111, 138, 138, 1 },
        { 43, 133, 152, 40703, 101 },
        { 41, 131, 152, 2015, 5 },
        { 40, 130, 483, 16059, 101 },
        { 46, 137, 304, 1290, 10 },
        { 82, -1, 58, 114, 3 },
        { 20, 78, 75, 78, 2 },
        { 94, -1, 75, 114, 3 },
        { 96, -1, 120, 4114, 121 },
        { 12, 67, 138, 16698, 121 },
        { 11, 66, 138, 138, 1 },
        { 6, 61, 138, 16698, 121 },
        { 5, 60, 138, 138, 1 },
        { 10, 65, 138, 16698, 121 },
        { 9, 64, 138, 138, 1 },
        { 8, 63, 138, 16698, 121 },
        { 7, 62, 138, 138, 1 },
        // panel backgrounds, overlay and lamps
        { 16, 71, 1924, 822, 1 },
        { 4, 59, 1924, 562, 1 },
        { 57, 147, 1924, 822, 1 },
        { 39, 124, 87, 261, 3 },
        { 38, 123, 87, 174, 2 },
        // meters
        { 53, 149, 483, 405, 1 },
        { 52, 148, 483, 405, 1 },
        { 55, 144, 370, 25284, 129 },
        { 56, 145, 370, 25284, 129 },
        { 54, 143, 370, 27636, 141 },
        { 50, 141, 299, 90, 2 },
        { 51, 142, 299, 90, 2 },
        { 127, -1, 11, 8928, 48 },
        { 128, -1, 11, 8928, 48 },
        { 150, -1, 316, 12320, 140 },
        { 101, -1, 104, 3366, 99 },
        { 49, 140, 256, 29610, 141 },
        // animation strip and logo
        { 58, 0, 1914, 31800, 60 },
        { 125, -1, 512, 512, 1 },
    };

    // Frames are stacked top to bottom, each height / frames rows tall. A 40703-row strip of 101
    // frames gives h = 403, so frame 100 starts at row 40300. Integer division would drop leftover
    // rows, and the first test rules that out with height % frames == 0.
    juce::Image frameOf (const juce::Image& strip, int frames, int index)
    {
        const auto h = strip.getHeight() / frames;
        return strip.getClippedImage ({ 0, index * h, strip.getWidth(), h });
    }

    // Visits every pixel once and counts those for which predicate returns true.
    template <typename Predicate>
    int countPixelsWhere (const juce::Image& image, Predicate predicate)
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        int count = 0;

        for (int y = 0; y < data.height; ++y)
            for (int x = 0; x < data.width; ++x)
                if (predicate (data.getPixelColour (x, y)))
                    ++count;

        return count;
    }

    // Samples every second pixel in each direction, so a 1924x822 background reads 962 x 411
    // pixels.
    double meanLuminance (const juce::Image& image)
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        double sum = 0.0;

        for (int y = 0; y < data.height; y += 2)
            for (int x = 0; x < data.width; x += 2)
                sum += data.getPixelColour (x, y).getPerceivedBrightness();

        // The divisor is the count of sampled pixels, ceil(h/2) * ceil(w/2), so odd sizes still
        // count their last row and column. For example, 405 rows sample 203.
        return sum / ((data.height + 1) / 2 * ((data.width + 1) / 2));
    }

    // Centre of the pixels that satisfy a predicate, or (-1, -1) when none do.
    template <typename Predicate>
    juce::Point<float> centroid (const juce::Image& image, Predicate predicate)
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        // Sums are kept in double, so a 152x403 frame of matches adds up without overflow.
        double sx = 0.0, sy = 0.0;
        int n = 0;

        for (int y = 0; y < data.height; ++y)
            for (int x = 0; x < data.width; ++x)
                if (predicate (data.getPixelColour (x, y)))
                {
                    sx += x;
                    sy += y;
                    ++n;
                }

        // The (-1, -1) result lets callers test c.x >= 0 for whether any pixel matched.
        return n == 0 ? juce::Point<float> (-1.0f, -1.0f) : juce::Point<float> ((float) (sx / n), (float) (sy / n));
    }

    // The white pointer of a dark-theme knob, and the warm colours of lit parts.
    bool isPointer (juce::Colour c) { return c.getAlpha() > 230 && c.getPerceivedBrightness() > 0.9f; }
    // Red must exceed blue by more than 60 on the 0-255 scale, and alpha must be above half. An
    // orange (255, 140, 0) passes; a grey (128, 128, 128) does not.
    bool isWarm (juce::Colour c) { return c.getAlpha() > 128 && c.getRed() - c.getBlue() > 60; }
}

TEST (Artwork, everyPictureHasItsNumberSizeFramesAndThemePairing)
{
    std::set<int> expectedNumbers;

    for (auto& e : expectedPictures)
    {
        for (auto number : { e.dark, e.bright })
        {
            // Skips the -1 and 0 markers of the bright column; every dark number in the table is
            // positive.
            if (number <= 0)
                continue;

            SCOPED_TRACE ("picture " + std::to_string (number));
            expectedNumbers.insert (number);

            const auto image = wholestrips::assemble (number);
            ASSERT_TRUE (image.isValid());
            EXPECT_EQ (image.getWidth(), e.width);
            EXPECT_EQ (image.getHeight(), e.height);
            // A height that is not a whole number of frames would leave rows out of frameOf's last
            // frame.
            EXPECT_EQ (e.height % e.frames, 0);

            const auto* item = ArtworkInventory::find (number);
            ASSERT_NE (item, nullptr);
            EXPECT_EQ (item->frames, e.frames);

            const auto* partner = ArtworkInventory::partnerOf (*item);

            if (e.bright < 0)
            {
                EXPECT_EQ (item->theme, Theme::shared);
                EXPECT_EQ (partner, nullptr);
            }
            else if (e.bright == 0)
            {
                EXPECT_EQ (item->theme, Theme::dark);
                EXPECT_EQ (partner, nullptr);
            }
            else
            {
                // In a paired row the theme follows the column the number came from, and the
                // partner is the other column, so partnerOf must work in both directions.
                EXPECT_EQ (item->theme, number == e.dark ? Theme::dark : Theme::bright);
                ASSERT_NE (partner, nullptr);
                EXPECT_EQ (partner->number, number == e.dark ? e.bright : e.dark);
            }
        }
    }

    std::set<int> inventoryNumbers;

    for (auto& item : ArtworkInventory::all())
        inventoryNumbers.insert (item.number);

    // Set equality catches both an inventory picture that is missing from the table and a table
    // number that the inventory lacks.
    EXPECT_EQ (inventoryNumbers, expectedNumbers);

    // The sweep runs past both ends, including -1 and 0, so assemble must fail for every number
    // outside the table, such as 3 or 151.
    for (int number = -1; number <= 200; ++number)
        EXPECT_EQ (wholestrips::assemble (number).isValid(), expectedNumbers.count (number) == 1) << "picture " << number;
}

// Compares decodeFrame output directly: frame 40 of two 121-frame knob pictures, and the single
// frame of two same-sized backgrounds.
TEST (Artwork, picturesDrawnAlikeShareTheirFrames)
{
    // Bias and TX IN are drawn alike, so they share one embedded pack; the
    // backgrounds of the two themes do not.
    EXPECT_TRUE (samePixels (ImageRegistry::decodeFrame (21, 40), ImageRegistry::decodeFrame (33, 40)));
    EXPECT_FALSE (samePixels (ImageRegistry::decodeFrame (16, 0), ImageRegistry::decodeFrame (71, 0)));
}

// A single-frame picture is skipped, since its first and last frames are the same frame. For every
// other picture, equal end frames would mean the index changes nothing.
TEST (Artwork, everyStripChangesBetweenItsFirstAndLastFrame)
{
    for (auto& item : ArtworkInventory::all())
    {
        if (item.frames < 2)
            continue;

        SCOPED_TRACE ("picture " + std::to_string (item.number));
        const auto strip = wholestrips::assemble (item.number);
        ASSERT_TRUE (strip.isValid());
        EXPECT_FALSE (samePixels (frameOf (strip, item.frames, 0), frameOf (strip, item.frames, item.frames - 1)));
    }
}

// Perceived brightness runs from 0 to 1. The dark picture's mean must fall more than 0.3 below its
// partner's, a margin that swapped or identical themes cannot meet.
TEST (Artwork, darkBackgroundsAndFacesAreDarkerThanTheirBrightPartners)
{
    for (auto [dark, bright] : { std::pair { 16, 71 }, { 4, 59 }, { 53, 149 }, { 52, 148 } })
        EXPECT_LT (meanLuminance (wholestrips::assemble (dark)) + 0.3, meanLuminance (wholestrips::assemble (bright)))
            << dark << " / " << bright;
}

TEST (Artwork, roundKnobPointersSweepTheirArcEvenly)
{
    // A 270 degree sweep, clockwise from 135 degrees left of straight up; the
    // pointer turns about the middle of the square frame.
    struct Case
    {
        int number;
        int frames;
    };

    // Picture 36 has only 7 frames, so the indices checked are 0, 1, 3 and 6.
    for (auto [number, frames] : { Case { 33, 121 }, Case { 37, 141 }, Case { 36, 7 }, Case { 29, 121 } })
    {
        const auto strip = wholestrips::assemble (number);

        for (auto index : { 0, frames / 4, frames / 2, frames - 1 })
        {
            SCOPED_TRACE ("picture " + std::to_string (number) + " frame " + std::to_string (index));
            const auto frame = frameOf (strip, frames, index);
            const auto c = centroid (frame, isPointer);
            ASSERT_GE (c.x, 0.0f);

            const auto centre = frame.getBounds().toFloat().getCentre();
            // atan2(dx, -dy) gives the angle clockwise from straight up, because image y grows
            // downward. A pointer directly right of centre gives +90.
            const auto angle = std::atan2 (c.x - centre.x, centre.y - c.y) * 180.0 / juce::MathConstants<double>::pi;
            // The expected angle runs linearly from -135 at frame 0 to +135 at the last frame. For
            // 121 frames, index 30 expects -135 + 270 * 30 / 120 = -67.5, and index 60 expects 0.
            EXPECT_NEAR (angle, -135.0 + 270.0 * index / (frames - 1), 6.0);
        }
    }
}

TEST (Artwork, fadersAndTheirLitStripsPlaceTheThumbByFrameIndex)
{
    // The crescent faders run upwards: the top of the lit value track is the
    // thumb, low in frame 0 and high in the last frame, at the same place in
    // the lit variant (whose glow reaches up to 26 pixels further).
    const auto topOfWarm = [] (const juce::Image& frame) {
        // Returns the first row, scanning from the top, that holds a warm pixel, or -1 when no row
        // does.
        const juce::Image::BitmapData data (frame, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < data.height; ++y)
            for (int x = 0; x < data.width; ++x)
                if (isWarm (data.getPixelColour (x, y)))
                    return y;

        return -1;
    };

    // Each pair is a normal strip and its lit version. Both have 101 frames of 403 rows (40703 /
    // 101).
    for (auto [normal, lit] : { std::pair { 28, 27 }, { 45, 44 }, { 99, 97 } })
    {
        const auto strip = wholestrips::assemble (normal), litStrip = wholestrips::assemble (lit);
        // Starts far below any real row, so frame 0 always passes. After that, top must strictly
        // decrease over frames 0, 25, 50, 75 and 100.
        int previous = 1 << 20;

        for (auto index : { 0, 25, 50, 75, 100 })
        {
            SCOPED_TRACE ("picture " + std::to_string (normal) + " frame " + std::to_string (index));
            const auto top = topOfWarm (frameOf (strip, 101, index));
            ASSERT_GE (top, 0);
            EXPECT_LT (top, previous);
            const auto litTop = topOfWarm (frameOf (litStrip, 101, index));
            // The lit top may sit at most 3 rows below the normal top and at most 26 rows above
            // it.
            EXPECT_LE (litTop, top + 3);
            EXPECT_GE (litTop, top - 26);
            previous = top;
        }

        // With 403-row frames, the thumb must start below row 302 (the bottom quarter) and end
        // above row 100 (the top quarter).
        EXPECT_GT (topOfWarm (frameOf (strip, 101, 0)), 403 * 3 / 4);
        EXPECT_LT (topOfWarm (frameOf (strip, 101, 100)), 403 / 4);
        EXPECT_FALSE (samePixels (frameOf (strip, 101, 50), frameOf (litStrip, 101, 50)));
    }
}

// Frames of pictures 127 and 128 are 186 rows each (8928 / 48). Counts must strictly grow over all
// 48 frames, from none lit in frame 0.
TEST (Artwork, ledColumnsLightOneMoreSegmentPerFrame)
{
    for (auto number : { 127, 128 })
    {
        const auto strip = wholestrips::assemble (number);
        // Uses HSB brightness rather than the perceived brightness that isPointer uses.
        const auto lit = [] (juce::Colour c) { return c.getAlpha() > 200 && c.getBrightness() > 0.7f; };
        int previous = -1;

        for (int index = 0; index < 48; ++index)
        {
            const auto count = countPixelsWhere (frameOf (strip, 48, index), lit);
            // previous starts at -1, so frame 0 may count zero; every later frame must light more
            // pixels than the one before.
            EXPECT_GT (count, previous) << "picture " << number << " frame " << index;

            if (index == 0)
            {
                EXPECT_EQ (count, 0);
            }

            previous = count;
        }
    }
}

TEST (Artwork, gainReductionStripsFillInStepWithTheirFrames)
{
    struct Case
    {
        int number;
        int frames;
    };

    for (auto [number, frames] : { Case { 49, 141 }, Case { 140, 141 }, Case { 101, 99 } })
    {
        const auto strip = wholestrips::assemble (number);
        int previous = -1;

        for (int step = 0; step <= 10; ++step)
        {
            // Eleven evenly spaced indices from first to last, rounded down. For 141 frames this
            // gives 0, 14, ..., 140; for 99 frames it gives 0, 9, 19, ..., 98.
            const auto index = (frames - 1) * step / 10;
            const auto count = countPixelsWhere (frameOf (strip, frames, index), isWarm);
            EXPECT_GT (count, previous) << "picture " << number << " frame " << index;

            if (index == 0)
            {
                // Only step 0 gives index 0, and that first frame must show no warm pixels at all.
                EXPECT_EQ (count, 0);
            }

            previous = count;
        }
    }
}

TEST (Artwork, meterNeedlesSweepTheirScalesInTheirDirection)
{
    // Level needles move rightwards with the level, the gain-reduction needle
    // leftwards with the reduction.
    const auto needleTipX = [] (const juce::Image& frame) {
        // Returns x of the first strongly opaque pixel, scanning rows from the top, so the frame's
        // highest opaque point stands for the needle tip.
        const juce::Image::BitmapData data (frame, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < data.height; ++y)
            for (int x = 0; x < data.width; ++x)
                if (data.getPixelColour (x, y).getAlpha() > 200)
                    return x;

        return -1;
    };

    struct Case
    {
        int number;
        int frames;
        bool rightwards;
    };

    for (auto [number, frames, rightwards] : { Case { 55, 129, true }, Case { 56, 129, true }, Case { 54, 141, false } })
    {
        const auto strip = wholestrips::assemble (number);
        // The start value lies beyond any real x on the side the needle moves away from, so the
        // first comparison always passes.
        int previous = rightwards ? -1 : 1 << 20;

        for (int step = 0; step <= 8; ++step)
        {
            // Nine positions spread over the strip. For 129 frames the index is 128 * step / 8,
            // which is 16 * step.
            const auto x = needleTipX (frameOf (strip, frames, (frames - 1) * step / 8));
            ASSERT_GE (x, 0);

            if (rightwards)
                EXPECT_GT (x, previous) << "picture " << number << " step " << step;
            else
                EXPECT_LT (x, previous) << "picture " << number << " step " << step;

            previous = x;
        }
    }
}

TEST (Artwork, animationStripLoopsWithoutAJump)
{
    const auto strip = wholestrips::assemble (58);
    // Sums the absolute alpha differences between frames a and b over all pixels; colour is
    // ignored.
    const auto difference = [&] (int a, int b) {
        const auto fa = frameOf (strip, 60, a), fb = frameOf (strip, 60, b);
        const juce::Image::BitmapData da (fa, juce::Image::BitmapData::readOnly), db (fb, juce::Image::BitmapData::readOnly);
        double sum = 0.0;

        for (int y = 0; y < da.height; ++y)
            for (int x = 0; x < da.width; ++x)
                sum += std::abs ((int) da.getPixelColour (x, y).getAlpha() - (int) db.getPixelColour (x, y).getAlpha());

        return sum;
    };

    double largestStep = 0.0;

    // Samples the steps 0 to 1, 6 to 7, ..., 54 to 55, and keeps the largest as the size of a
    // normal frame-to-frame change.
    for (int i = 0; i < 59; i += 6)
        largestStep = std::max (largestStep, difference (i, i + 1));

    // Without motion, largestStep stays 0 and the loop bound below could not hold.
    EXPECT_GT (largestStep, 0.0);
    // Going from the last frame back to frame 0 may change at most 1.5 times the largest sampled
    // step.
    EXPECT_LT (difference (59, 0), 1.5 * largestStep);
}

TEST (Artwork, everyFrameHoldsExactlyItsRowsOfTheDrawnStrip)
{
    // Byte for byte, including the pixel format, and a frame is reported blank
    // exactly when its rows are wholly transparent.
    int blankFrames = 0;

    for (auto& item : ArtworkInventory::all())
    {
        // The picture as the generator drew it, before it was cut into frames.
        const auto drawn = juce::File (TARNWELL_ARTWORK_DIR).getChildFile (juce::String::formatted ("img%03d.png", item.sameAs != 0 ? item.sameAs : item.number));
        auto strip = juce::ImageFileFormat::loadFrom (drawn);
        ASSERT_TRUE (strip.isValid()) << "picture " << item.number;
        const auto h = item.frameHeight();

        for (int index = 0; index < item.frames; ++index)
        {
            SCOPED_TRACE ("picture " + std::to_string (item.number) + " frame " + std::to_string (index));
            auto frame = ImageRegistry::decodeFrame (item.number, index);
            ASSERT_TRUE (frame.isValid());
            ASSERT_EQ (frame.getBounds(), juce::Rectangle<int> (item.width, h));
            // The formats must match for the raw byte comparison below to mean the same pixels.
            ASSERT_EQ (frame.getFormat(), strip.getFormat());

            const juce::Image::BitmapData rows (strip, 0, index * h, item.width, h, juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData pixels (frame, juce::Image::BitmapData::readOnly);
            // Starts true only when the strip has alpha, so a strip without alpha never counts a
            // frame as blank.
            bool transparent = strip.hasAlphaChannel();

            for (int y = 0; y < h; ++y)
            {
                // Compares width * pixelStride bytes per row rather than lineStride, so any
                // padding at the ends of rows is ignored.
                ASSERT_EQ (std::memcmp (rows.getLinePointer (y), pixels.getLinePointer (y), (size_t) (item.width * rows.pixelStride)), 0)
                    << "row " << y;

                // The loop stops at the first pixel with nonzero alpha, because transparent stays
                // false from then on.
                for (int x = 0; x < item.width && transparent; ++x)
                    transparent = rows.getPixelColour (x, y).getAlpha() == 0;
            }

            EXPECT_EQ (ImageRegistry::isFrameBlank (item.number, index), transparent);
            blankFrames += transparent ? 1 : 0;
        }
    }

    // At least one frame in the inventory must be blank, so the true answer of isFrameBlank is
    // exercised.
    EXPECT_GT (blankFrames, 0);
}

TEST (Artwork, noFrameForABadNumberOrIndex)
{
    struct Case
    {
        int number;
        int frame;
    };

    // Numbers 0, -1, 3 and 151 are not in the table. Picture 33 has frames 0-120, picture 16 has
    // only frame 0, and picture 58 has frames 0-59.
    for (auto [number, index] : { Case { 0, 0 }, Case { 3, 0 }, Case { 151, 0 }, Case { -1, 0 },
                                  Case { 33, -1 }, Case { 33, 121 }, Case { 16, 1 }, Case { 58, 60 } })
    {
        SCOPED_TRACE ("picture " + std::to_string (number) + " frame " + std::to_string (index));
        EXPECT_FALSE (ImageRegistry::decodeFrame (number, index).isValid());
        // A frame that cannot be decoded is reported as not blank.
        EXPECT_FALSE (ImageRegistry::isFrameBlank (number, index));
    }
}
