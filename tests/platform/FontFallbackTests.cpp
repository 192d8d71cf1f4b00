/*
 * Tests that platform::fallbackFontFamily finds an installed family covering characters the look's
 * font lacks, and that FallbackTypeface::apply draws covered text exactly as the look's font does.
 * Missing characters are drawn with the fallback family, scaled so its capital H is as tall as the
 * look's. Output is compared pixel by pixel in 240 by 40 images drawn white on a cleared
 * background, and by string widths.
 */
#include <gtest/gtest.h>

#include "look/FallbackTypeface.h"
#include "platform/FontFallback.h"
#include "support/Pixels.h"

using testpixels::samePixels;

namespace
{
    juce::String text (const char* utf8) { return juce::String (juce::CharPointer_UTF8 (utf8)); }

    juce::Image drawn (const juce::Font& font, const juce::String& line)
    {
        // The last argument clears the image, so any pixel that differs comes from the drawn
        // glyphs.
        juce::Image image (juce::Image::ARGB, 240, 40, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText (line, image.getBounds(), juce::Justification::centredLeft, true);
        return image;
    }

    // The look is the default typeface at 20 px, plain.
    const juce::Font look (20.0f, juce::Font::plain);
}

TEST (FontFallback, AFontThatHasTheCharacterIsFoundForEachScript)
{
    const auto lookFamily = look.getTypefacePtr()->getName();

    const struct
    {
        const char* what;
        juce::juce_wchar c;
        bool lookHasIt;
    } cases[] = {
        { "Latin", 'A', true },
        { "Greek", 0x03a9, true },
        { "snowman", 0x2603, true },
        { "Japanese", 0x65e5, false },
        { "Chinese", 0x4e2d, false },
        { "Katakana", 0x30ab, false },
        { "emoji", 0x1f3b8, false },
    };

    for (const auto& c : cases)
    {
        // The lookHasIt flags mark which characters the default typeface is expected to cover.
        EXPECT_EQ (platform::fontHasCharacter (lookFamily, c.c), c.lookHasIt) << c.what;

        if (c.lookHasIt)
            continue;

        const auto family = platform::fallbackFontFamily (c.c);
        ASSERT_TRUE (family.isNotEmpty()) << c.what;
        EXPECT_TRUE (platform::fontHasCharacter (family, c.c)) << c.what << " in " << family;
        EXPECT_TRUE (juce::Font::findAllTypefaceNames().contains (family)) << family;
    }

    // 0x10fffd lies in a private-use plane, so no family is expected to be found.
    EXPECT_TRUE (platform::fallbackFontFamily (0x10fffd).isEmpty()) << "a private character no font has";
}

TEST (FontFallback, MissingCharactersAreDrawnByTheFallbackAndTheRestAsBefore)
{
    const auto font = FallbackTypeface::apply (look);
    EXPECT_EQ (font.getHeight(), look.getHeight());

    // What the look's font covers comes out pixel for pixel as before, kerning and all.
    for (auto* line : { "AVATAR Track 10", "\xce\xa9mega \xe2\x98\x83" })
        EXPECT_TRUE (samePixels (drawn (font, text (line)), drawn (look, text (line)))) << line;

    // A character the look lacks is the fallback family's own glyph, at the
    // size where the family's capital H is as tall as the look's...
    const auto capitalHeight = [] (const juce::Font& f) {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (f, "H", 0.0f, 0.0f);
        juce::Path outline;
        glyphs.createPath (outline);
        // The capital height is the height of the outline bounds of "H".
        return outline.getBounds().getHeight();
    };

    const auto fallbackFont = [&] (juce::juce_wchar c) {
        const juce::Font own (platform::fallbackFontFamily (c), "Regular", look.getHeight());
        // For example, a look H of 14 px and a fallback H of 10 px give a ratio of 1.4, which
        // stays inside the 0.5 to 3 clamp and so gives a height of 28.
        return own.withHeight (look.getHeight() * juce::jlimit (0.5f, 3.0f, capitalHeight (look) / capitalHeight (own)));
    };

    for (auto c : { (juce::juce_wchar) 0x65e5, (juce::juce_wchar) 0x1f3b8, (juce::juce_wchar) 0x0e01 })
    {
        const auto line = juce::String::charToString (c);
        const auto fallback = fallbackFont (c);

        // The pixels differ from the look's own drawing, which shows that the fallback glyph was
        // used.
        EXPECT_FALSE (samePixels (drawn (font, line), drawn (look, line))) << fallback.getTypefaceName();
        EXPECT_NEAR (font.getStringWidthFloat (line), fallback.getStringWidthFloat (line), 0.01f) << fallback.getTypefaceName();
    }

    // ...and mixed text keeps its order: the fallback run follows the Latin one.
    const auto mixed = text ("Pad \xe6\x97\xa5\xe6\x9c\xac");
    // The mixed width is the Latin run in the look's font plus the fallback run, so the two runs
    // are laid out one after the other.
    EXPECT_NEAR (font.getStringWidthFloat (mixed),
                 look.getStringWidthFloat ("Pad ") + fallbackFont (0x65e5).getStringWidthFloat (text ("\xe6\x97\xa5\xe6\x9c\xac")),
                 0.01f);
}
