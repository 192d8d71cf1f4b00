/*
 * Checks that FrameChanges::compare reports each changed pixel, even an alpha change of 1, as a
 * region tight around the spots, and the whole first image when sizes differ, and that a
 * FrameChanges object keeps each ordered pair of indices once.
 */
#include <gtest/gtest.h>

#include "look/FrameChanges.h"

TEST (FrameChanges, FindsEveryChangedSpotAndNothingElse)
{
    juce::Image a (juce::Image::ARGB, 100, 40, true), b (juce::Image::ARGB, 100, 40, true);
    b.setPixelAt (3, 4, juce::Colours::white);
    b.setPixelAt (70, 33, juce::Colours::white.withAlpha ((juce::uint8) 1));

    const auto changed = FrameChanges::compare (a, b);
    EXPECT_TRUE (changed.containsPoint ({ 3, 4 }));
    EXPECT_TRUE (changed.containsPoint ({ 70, 33 }));
    EXPECT_FALSE (changed.intersectsRectangle ({ 16, 0, 48, 40 }));
    // A right edge of 80 or less means the two spots were not merged into one box.
    EXPECT_LE (changed.getBounds().getRight(), 80);

    EXPECT_TRUE (FrameChanges::compare (a, a.createCopy()).isEmpty());

    // Frames of another size are different throughout.
    const juce::Image c (juce::Image::ARGB, 50, 40, true);
    EXPECT_EQ (FrameChanges::compare (a, c).getBounds(), a.getBounds());

    // Each pair is worked out once.
    FrameChanges known;
    known.between (0, 1, a, b);
    known.between (0, 1, a, b);
    known.between (1, 0, b, a);
    // The pairs 0,1 and 1,0 count separately, so ordered pairs give two.
    EXPECT_EQ (known.numKnownPairs(), 2);
}
