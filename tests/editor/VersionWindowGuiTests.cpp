/*
 * Tests the version box. It checks how the year is taken from the build date, the fields and text
 * set on construction, and the layout at two window sizes. It also checks the painted result over
 * a white background and that the link opens its address through the platform opener. A recording
 * function replaces the opener during that test.
 */
#include <gtest/gtest.h>

#include "support/PictureSeam.h"
#include "editor/VersionWindowGui.h"
#include "platform/Opener.h"
#include "processor/PluginProcessor.h"

namespace
{
    struct ScopedOpener
    {
        // The test opener is installed for this object's lifetime and cleared on destruction, so
        // later tests get the normal opener again.
        explicit ScopedOpener (std::function<bool (const juce::String&)> f) { platform::setOpenerForTesting (std::move (f)); }
        ~ScopedOpener() { platform::setOpenerForTesting (nullptr); }
    };
}

TEST (VersionWindowGui, YearIsTheLastFourCharactersOfTheDate)
{
    // A string shorter than four characters comes back whole, and an empty one stays empty.
    const std::pair<const char*, const char*> cases[] = {
        { "Oct 29 2025", "2025" },
        { "Dec  3 2026", "2026" },
        { "2031", "2031" },
        { "31", "31" },
        { "", "" },
    };

    for (const auto& [date, year] : cases)
        EXPECT_EQ (VersionWindowGui::yearOf (date), juce::String (year)) << date;
}

TEST (VersionWindowGui, BuildsWithVersionDateFlagsAndText)
{
    PluginProcessor processor;
    VersionWindowGui box (processor);

    EXPECT_EQ (box.getWidth(), 500);
    EXPECT_EQ (box.getHeight(), 250);
    EXPECT_EQ (box.versionText, "1.1.5");
    // __DATE__ has the form "Mmm dd yyyy", so its last four characters are the year.
    EXPECT_EQ (box.buildDate, juce::String (__DATE__));
    EXPECT_EQ (box.buildYear, juce::String (__DATE__).getLastCharacters (4));
    EXPECT_EQ (box.isShown, 0);
    // shownApplied starts at -1, which differs from the initial isShown of 0.
    EXPECT_EQ (box.shownApplied, -1);
    EXPECT_EQ (box.websiteLink.getButtonText(), VersionWindowGui::websiteAddress);
    EXPECT_EQ (box.websiteLink.getURL().toString (true), VersionWindowGui::websiteAddress);
    EXPECT_TRUE (box.websiteLink.isVisible());

    // Fixed values keep the text check independent of the day the test was built.
    box.buildDate = "Oct 29 2025";
    box.buildYear = "2025";
    const auto text = box.text();
    EXPECT_TRUE (text.startsWith ("R46 Tarnwell v1.1.5\n\nBuild date: Oct 29 2025\n\n")) << text;
    EXPECT_TRUE (text.contains ("2025 Brindlewick")) << text;
    EXPECT_TRUE (text.endsWith ("\n\n"));
}

TEST (VersionWindowGui, GeometryAtTheFullAndCompactWindowSizes)
{
    PluginProcessor processor;
    VersionWindowGui box (processor);

    // setSize runs first so the link's real bounds are laid out and can be checked alongside
    // layoutFor's figures.
    box.setSize (400, 250);
    auto layout = box.layoutFor (400, 250);
    EXPECT_FLOAT_EQ (layout.cornerSize, 8.0f);
    // The logo sits at 5% and 30% of the width (20 and 120 at 400, 17.5 and 105 at 350) and is
    // centred vertically: (250 − 120) / 2 = 65, and (235 − 105) / 2 = 65.
    EXPECT_NEAR (layout.logo.getX(), 20.0f, 1.0e-4f);
    EXPECT_NEAR (layout.logo.getY(), 65.0f, 1.0e-4f);
    EXPECT_NEAR (layout.logo.getWidth(), 120.0f, 1.0e-4f);
    EXPECT_NEAR (layout.logo.getHeight(), 120.0f, 1.0e-4f);
    EXPECT_EQ (layout.textColumn, juce::Rectangle<int> (200, 0, 200, 250));
    EXPECT_FLOAT_EQ (layout.fontHeight, 15.0f);
    // The link is centred with a 4-pixel bottom margin: (400 − 240) / 2 = 80 and 250 − 17 − 4 =
    // 229.
    EXPECT_EQ (layout.link, juce::Rectangle<int> (80, 229, 240, 17));
    EXPECT_EQ (box.websiteLink.getBounds(), juce::Rectangle<int> (80, 229, 240, 17));

    box.setSize (350, 235);
    layout = box.layoutFor (350, 235);
    EXPECT_FLOAT_EQ (layout.cornerSize, 7.0f);
    EXPECT_NEAR (layout.logo.getX(), 17.5f, 1.0e-4f);
    EXPECT_NEAR (layout.logo.getY(), 65.0f, 1.0e-4f);
    EXPECT_NEAR (layout.logo.getWidth(), 105.0f, 1.0e-4f);
    EXPECT_EQ (layout.textColumn, juce::Rectangle<int> (162, 0, 188, 235));
    // The font scales with height: 15 × 235 / 250 = 14.1.
    EXPECT_NEAR (layout.fontHeight, 14.1f, 1.0e-5f);
    // Here (350 − 210) / 2 = 70 and 235 − 16 − 4 = 215.
    EXPECT_EQ (box.websiteLink.getBounds(), juce::Rectangle<int> (70, 215, 210, 16));
}

TEST (VersionWindowGui, BoxIsBlackAtEightyPercentOverWhatLiesBehindWithTheLogoOnTheLeft)
{
    PictureSeam seam;
    PluginProcessor processor;
    VersionWindowGui box (processor);
    box.setSize (400, 250);

    juce::Image image (juce::Image::ARGB, 400, 250, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        box.paintEntireComponent (g, false);
    }

    // Between the logo and the text column, and in a rounded-off corner.
    const auto inside = image.getPixelAt (170, 20);
    // Black at 80% over white leaves 255 × 0.2 = 51.
    EXPECT_NEAR (inside.getRed(), 51, 2);
    EXPECT_NEAR (inside.getGreen(), 51, 2);
    // The corner pixel lies outside the rounded box, so it stays white.
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colours::white);

    int number = 0, frame = -1;
    // The pixel at row 125 inside the logo identifies as number 125. The pixel at row 60, above
    // the logo's top at 65, is not recognised.
    ASSERT_TRUE (PictureSeam::identify (image.getPixelAt (80, 125), number, frame));
    EXPECT_EQ (number, 125);
    EXPECT_FALSE (PictureSeam::identify (image.getPixelAt (80, 60), number, frame));
}

TEST (VersionWindowGui, LinkOpensItsAddressThroughThePlatformOpener)
{
    juce::StringArray opened;
    ScopedOpener opener ([&] (const juce::String& target) { opened.add (target); return true; });

    PluginProcessor processor;
    VersionWindowGui box (processor);
    // clicked() is called directly, with no mouse events involved.
    box.websiteLink.clicked();

    EXPECT_EQ (opened, juce::StringArray (VersionWindowGui::websiteAddress));
}
