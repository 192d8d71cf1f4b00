/*
 * Checks PanelLayout's placement arithmetic and PanelTheme's start-up and theme choices against
 * fixed tables. Bounds are looked up by control name for a panel size and a compact flag. The rows
 * cover the 962 x 411 design size, the compact height 281, a doubled size and an odd one. Further
 * tests pin the single-precision scaling, drag distances, step buttons around the knee and ratio
 * knobs, picture sizes, and each theme's switch states and picture indices.
 */
#include <gtest/gtest.h>

#include "editor/PanelLayout.h"
#include "editor/PanelTheme.h"

namespace
{
    // A name missing from the table records a failure and yields an empty rectangle, so the row
    // still compares and the loop goes on.
    juce::Rectangle<int> at (const char* name, bool compact, int width, int height)
    {
        auto* e = PanelLayout::find (name);
        EXPECT_NE (e, nullptr) << name;
        return e != nullptr ? PanelLayout::boundsOf (*e, compact, width, height) : juce::Rectangle<int>();
    }
}

TEST (PanelLayout, PlacesTable)
{
    struct Row
    {
        const char* name;
        bool compact;
        int width, height;
        juce::Rectangle<int> expected;
    };

    // saveSizeBtn shows the compact panel keeping the same distance from the bottom: y is 395 of
    // 411 and 265 of 281, which is 16 above each.
    const Row rows[] {
        { "thresholdSldr", false, 962, 411, { 89, 95, 112, 130 } },
        { "trimOutSldr", false, 962, 411, { 585, 281, 69, 45 } },
        { "saveSizeBtn", false, 962, 411, { 927, 395, 32, 16 } },
        { "saveSizeBtn", true, 962, 281, { 927, 265, 32, 16 } },
        { "attackStpSldr", true, 962, 281, { 12, 59, 76, 201 } },
        { "attackSldr", true, 962, 281, { 12, 59, 76, 201 } },
        { "releaseStpSldr", true, 962, 281, { 183, 59, 76, 201 } },
        { "attackSldr", false, 1924, 822, { 31, 119, 152, 403 } },
        // An odd size: products in single precision, quotients truncated.
        { "thresholdSldr", false, 1200, 513, { 111, 119, 140, 162 } },
        { "stepContBtn", false, 1200, 513, { 160, 280, 38, 35 } },
        { "linkStepSldr", false, 962, 411, { 265, 59, 152, 72 } },
        { "ioMeter", true, 962, 281, { 361, 60, 241, 202 } },
    };

    for (auto& r : rows)
        EXPECT_EQ (at (r.name, r.compact, r.width, r.height), r.expected) << r.name << " " << r.width << " x " << r.height;

    // x is a quarter and width half of the panel width, truncated: 962 / 4 = 240.5 gives 240 and
    // 962 / 2 gives 481, while at 1200 they are 300 and 600.
    EXPECT_EQ (PanelLayout::browserBounds (962, 411), juce::Rectangle<int> (240, 3, 481, 196));
    EXPECT_EQ (PanelLayout::browserBounds (1200, 513), juce::Rectangle<int> (300, 4, 600, 244));
}

TEST (PanelLayout, ScalingFormsTheProductInSinglePrecision)
{
    // 95.5 x 411 / 411 = 95.5 in either precision; 0.1 x 962 is where they differ.
    EXPECT_EQ (PanelLayout::scaleX (0.1f, 962), (int) ((double) (0.1f * 962.0f) / 962.0));
    // Scaling a value by the height it was designed for returns it unchanged, so 265 at 281 stays
    // 265.
    EXPECT_EQ (PanelLayout::scaleY (281.0f - 16.0f, 281, 281.0), 265);
    EXPECT_EQ (PanelLayout::scaleX (-1.5f, 962), -1) << "truncated toward zero";
}

TEST (PanelLayout, DragDistances)
{
    using D = PanelLayout::Drag;
    EXPECT_EQ (PanelLayout::dragDistance (PanelLayout::dragOf ("attackSldr"), { 31, 119, 152, 403 }), 362);
    // The drag kind decides the distance. Threshold and ratio both use 112 x 130 bounds, yet they
    // give 175 and 130.
    EXPECT_EQ (PanelLayout::dragDistance (PanelLayout::dragOf ("thresholdSldr"), { 0, 0, 112, 130 }), 175);
    EXPECT_EQ (PanelLayout::dragDistance (PanelLayout::dragOf ("ratioSldr"), { 0, 0, 112, 130 }), 130);
    EXPECT_EQ (PanelLayout::dragDistance (PanelLayout::dragOf ("mixSldr"), { 0, 0, 69, 90 }), 89);
    EXPECT_EQ (PanelLayout::dragDistance (PanelLayout::dragOf ("linkStepSldr"), { 0, 0, 152, 72 }), 121);
    // Controls without a drag entry report none.
    EXPECT_EQ (PanelLayout::dragOf ("scHpfFreqSldr"), D::none);
    EXPECT_EQ (PanelLayout::dragOf ("hammerSldr"), D::none);
}

TEST (PanelLayout, StepButtonsAroundTheirKnobs)
{
    const juce::Rectangle<int> knee (577, 59, 76, 201);
    // At the design height 411 the knee step button is 20 x 20 and is placed relative to the knee
    // knob's bounds.
    EXPECT_EQ (PanelLayout::kneeStepBounds (0, knee, 962, 411, 411.0), juce::Rectangle<int> (605, 229, 20, 20));
    // Knee 4 sits just above the knob: 59 + 201 x -0.03 = 52.97 -> 52.
    EXPECT_EQ (PanelLayout::kneeStepBounds (4, knee, 962, 411, 411.0), juce::Rectangle<int> (603, 52, 20, 20));

    const juce::Rectangle<int> ratio (473, 95, 112, 130);
    EXPECT_EQ (PanelLayout::ratioStepBounds (0, ratio, 962, 411, 411.0), juce::Rectangle<int> (467, 191, 25, 20));
    EXPECT_EQ (PanelLayout::ratioStepBounds (3, ratio, 962, 411, 411.0), juce::Rectangle<int> (517, 75, 25, 20));
    EXPECT_TRUE (PanelLayout::ratioStepBounds (7, ratio, 962, 411, 411.0).isEmpty()) << "a missing entry is skipped";

    // Compact: the size scales by the compact design height.
    EXPECT_EQ (PanelLayout::kneeStepBounds (1, knee, 1924, 562, 281.0).getHeight(), 40);
}

TEST (PanelLayout, PictureSizes)
{
    // Widths are given for the doubled 1924 panel, so at 962 they halve from 41.4 to 20.7, and
    // zero stays zero.
    EXPECT_FLOAT_EQ (PanelLayout::pictureWidth (41.4f, 962), 20.7f);
    EXPECT_FLOAT_EQ (PanelLayout::pictureWidth (41.4f, 1924), 41.4f);
    EXPECT_EQ (PanelLayout::pictureWidth (0.0f, 962), 0.0f);

    // Both sides scale by 562 / 281 = 2, so 24 x 22 becomes 48 x 44.
    const auto size = PanelLayout::stepSwitchPictureSize (24.0f, 22.0f, 1924, 562, 281.0);
    EXPECT_FLOAT_EQ (size.x, 48.0f);
    EXPECT_FLOAT_EQ (size.y, 44.0f);
}

TEST (PanelTheme, StartUpSwitches)
{
    // A string var plays the missing option. For it the theme switch starts on and the compact
    // switch starts off, and the string "2" counts like the number 2.
    const juce::var missing ("Invalid Tree!!");
    EXPECT_TRUE (PanelTheme::themeSwitchStartsOn (missing));
    EXPECT_FALSE (PanelTheme::themeSwitchStartsOn (1));
    EXPECT_TRUE (PanelTheme::themeSwitchStartsOn (2));
    EXPECT_TRUE (PanelTheme::themeSwitchStartsOn ("2"));

    EXPECT_FALSE (PanelTheme::compactSwitchStartsOn (missing));
    EXPECT_FALSE (PanelTheme::compactSwitchStartsOn (1));
    EXPECT_TRUE (PanelTheme::compactSwitchStartsOn (2));
}

TEST (PanelTheme, ThemeOptionTable)
{
    struct Row
    {
        juce::var option;
        bool switchOn;
        int theme;
        bool switchVisible;
    };

    // For the missing option and for 3, the switch picks the theme and stays visible. For 5 it
    // picks the theme but is hidden. Options 1 and 2 hide it, with 1 giving dark while on and 2
    // giving bright while off.
    const Row rows[] {
        { juce::var ("Invalid Tree!!"), true, PanelTheme::bright, true },
        { juce::var ("Invalid Tree!!"), false, PanelTheme::dark, true },
        { 1, true, PanelTheme::dark, false },
        { 2, false, PanelTheme::bright, false },
        { 3, false, PanelTheme::dark, true },
        { 3, true, PanelTheme::bright, true },
        { 5, true, PanelTheme::bright, false },
        { 5, false, PanelTheme::dark, false },
    };

    for (auto& r : rows)
    {
        const auto choice = PanelTheme::choose (r.option, r.switchOn);
        EXPECT_EQ (choice.theme, r.theme) << r.option.toString() << " " << r.switchOn;
        EXPECT_EQ (choice.switchVisible, r.switchVisible) << r.option.toString();
    }
}

TEST (PanelTheme, Pictures)
{
    // Each theme and compact flag maps to a fixed picture index, pinned here so that any change in
    // the mapping fails the test.
    EXPECT_EQ (PanelTheme::backgroundImage (PanelTheme::dark, false), 16);
    EXPECT_EQ (PanelTheme::backgroundImage (PanelTheme::dark, true), 4);
    EXPECT_EQ (PanelTheme::backgroundImage (PanelTheme::bright, false), 71);
    EXPECT_EQ (PanelTheme::backgroundImage (PanelTheme::bright, true), 59);
    EXPECT_EQ (PanelTheme::overlayImage (PanelTheme::bright), 147);
    EXPECT_EQ (PanelTheme::modeLampImage (PanelTheme::dark), 39);
    EXPECT_EQ (PanelTheme::dynamicsLampImage (PanelTheme::bright), 123);
}
