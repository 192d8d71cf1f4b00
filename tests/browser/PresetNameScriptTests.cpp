#include "PresetBrowserFixture.h"

#include "browser/MListBoxModel.h"
#include "browser/MTreeViewItem.h"
#include "look/FallbackTypeface.h"
#include "platform/FontFallback.h"
#include "presets/PresetFormat.h"
#include "support/Pixels.h"

#include <fontconfig/fontconfig.h>
#include <fribidi.h>

using namespace browsertest;

using testpixels::samePixels;

namespace
{
    juce::Image paintedBy (const std::function<void (juce::Graphics&)>& paint)
    {
        juce::Image image (juce::Image::ARGB, 300, 24, true);
        juce::Graphics g (image);
        paint (g);
        return image;
    }
}

// A character the font lacks is drawn as the font's empty box, so two names of
// different characters would look the same: each pair must differ wherever a
// name is shown.
TEST (PresetNameScripts, NamesInAnyScriptShowAsThemselves)
{
    BrowserRig rig;
    auto& browser = rig.open();
    browser.saveAsPanel.setBounds (0, 0, 400, 120);

    const std::pair<const char*, const char*> pairs[] = {
        { "\xe6\x97\xa5\xe6\x97\xa5", "\xe6\x9c\xac\xe6\x9c\xac" }, // Japanese and Chinese characters
        { "\xe3\x82\xab\xe3\x82\xab", "\xe3\x83\x8a\xe3\x83\x8a" }, // katakana
        { "\xf0\x9f\x8e\xb8\xf0\x9f\x8e\xb8", "\xf0\x9f\x8e\xba\xf0\x9f\x8e\xba" }, // emoji
    };

    const struct
    {
        const char* where;
        std::function<juce::Image (const juce::String&)> draw;
    } surfaces[] = {
        { "tree", [] (const juce::String& name) {
             MTreeViewItem item (juce::File ("/presets/" + name), {});
             return paintedBy ([&] (juce::Graphics& g) { item.paintItem (g, 300, 24); });
         } },
        { "list", [] (const juce::String& name) {
             MListBoxModel model;
             model.presetFiles.add (juce::File ("/presets/" + name + Globals::PresetExtention));
             return paintedBy ([&] (juce::Graphics& g) { model.paintListBoxItem (0, g, 300, 24, false); });
         } },
        { "name bar", [&] (const juce::String& name) {
             browser.presetNameButton.setButtonText (name);
             return browser.presetNameButton.createComponentSnapshot (browser.presetNameButton.getLocalBounds());
         } },
        { "name editor", [&] (const juce::String& name) {
             browser.saveAsPanel.nameEditor().setText (name, false);
             return browser.saveAsPanel.nameEditor().createComponentSnapshot (browser.saveAsPanel.nameEditor().getLocalBounds());
         } },
    };

    for (const auto& surface : surfaces)
        for (const auto& [first, second] : pairs)
            EXPECT_FALSE (samePixels (surface.draw (utf8 (first)), surface.draw (utf8 (second)))) << surface.where << ": " << first;
}

namespace
{
    struct ScriptName
    {
        const char* script;
        const char* utf8Name;
        bool reordered;
    };

    const ScriptName scriptNames[] = {
        { "Hebrew", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d", true },
        { "Arabic", "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xd8\xa8\xd8\xa7\xd9\x84\xd8\xb9\xd8\xa7\xd9\x84\xd9\x85", true },
        { "Hebrew and Latin", "Bass \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d 2 (\xd7\x97\xd7\x9d)", true },
        { "Korean", "\xec\x95\x88\xeb\x85\x95\xed\x95\x98\xec\x84\xb8\xec\x9a\x94", false },
        { "Thai", "\xe0\xb8\xaa\xe0\xb8\xa7\xe0\xb8\xb1\xe0\xb8\xaa\xe0\xb8\x94\xe0\xb8\xb5", false },
        { "Devanagari", "\xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87", false },
    };

    // The string in the order GNU FriBidi draws it, joined, without the filler
    // it leaves for the second letter of a ligature.
    juce::String fribidiVisual (const juce::String& logical)
    {
        std::vector<FriBidiChar> in;
        for (auto p = logical.getCharPointer(); ! p.isEmpty();)
            in.push_back ((FriBidiChar) p.getAndAdvance());

        std::vector<FriBidiChar> out (in.size() + 1, 0);
        FriBidiParType direction = FRIBIDI_PAR_ON;
        fribidi_log2vis (in.data(), (FriBidiStrIndex) in.size(), &direction, out.data(), nullptr, nullptr, nullptr);

        juce::String visual;
        for (size_t i = 0; i < in.size(); ++i)
            if (out[i] != FRIBIDI_CHAR_FILL)
                visual += juce::String::charToString ((juce::juce_wchar) out[i]);

        return visual;
    }

    // Whether any installed font the framework can load has c, by the system's
    // font configuration.
    bool installedFontHas (juce::juce_wchar c)
    {
        const auto loadable = juce::Font::findAllTypefaceNames();
        FcPattern* pattern = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild (FC_FAMILY, FC_CHARSET, nullptr);
        FcFontSet* fonts = FcFontList (nullptr, pattern, objects);
        bool found = false;

        for (int i = 0; fonts != nullptr && i < fonts->nfont && ! found; ++i)
        {
            FcCharSet* characters = nullptr;
            FcChar8* family = nullptr;

            if (FcPatternGetCharSet (fonts->fonts[i], FC_CHARSET, 0, &characters) == FcResultMatch
                && FcCharSetHasChar (characters, (FcChar32) c))
                for (int f = 0; FcPatternGetString (fonts->fonts[i], FC_FAMILY, f, &family) == FcResultMatch && ! found; ++f)
                    found = loadable.contains (juce::String::fromUTF8 ((const char*) family));
        }

        if (fonts != nullptr)
            FcFontSetDestroy (fonts);

        FcObjectSetDestroy (objects);
        FcPatternDestroy (pattern);
        return found;
    }

    juce::Image glyphAlone (juce::juce_wchar c)
    {
        return paintedBy ([c] (juce::Graphics& g) {
            g.setColour (juce::Colours::white);
            g.setFont (FallbackTypeface::apply (juce::Font (20.0f, juce::Font::plain)));
            g.drawText (juce::String::charToString (c), juce::Rectangle<float> (0.0f, 0.0f, 300.0f, 24.0f),
                        juce::Justification::centredLeft, false);
        });
    }
}

// Each surface draws the name exactly as the test draws FriBidi's visual
// order of it at the surface's place: right-to-left letters reversed, Arabic joined.
TEST (PresetNameScripts, RightToLeftNamesAreDrawnInVisualOrderEverywhere)
{
    BrowserRig rig;
    auto& browser = rig.open();
    const auto& look = browser.presetNameLook;
    const auto bar = browser.presetNameButton.getLocalBounds();

    for (const auto& name : scriptNames)
    {
        SCOPED_TRACE (name.script);
        const auto logical = utf8 (name.utf8Name);
        const auto visual = fribidiVisual (logical);
        EXPECT_EQ (visual != logical, name.reordered);

        MListBoxModel model;
        model.presetFiles.add (juce::File ("/presets/" + logical + Globals::PresetExtention));
        const auto row = paintedBy ([&] (juce::Graphics& g) { model.paintListBoxItem (0, g, 300, 24, false); });

        MListBoxModel blank;
        blank.presetFiles.add (juce::File ("/presets/ " + Globals::PresetExtention));
        const auto rowReference = paintedBy ([&] (juce::Graphics& g) {
            blank.paintListBoxItem (0, g, 300, 24, false);
            const auto x = MListBoxModel::textX (24);
            g.setColour (juce::Colours::white);
            g.setFont (FallbackTypeface::apply (juce::Font (0.8f * 24.0f, juce::Font::plain)));
            g.drawText (visual, juce::Rectangle<float> ((float) x, 0.0f, (float) (300 - x - 4), 24.0f), juce::Justification::centredLeft, true);
        });
        EXPECT_TRUE (samePixels (row, rowReference)) << "list";

        MTreeViewItem item (juce::File ("/presets/" + logical), {});
        MTreeViewItem blankItem (juce::File ("/presets"), {});
        const auto treeRow = paintedBy ([&] (juce::Graphics& g) { item.paintItem (g, 300, 24); });
        const auto treeReference = paintedBy ([&] (juce::Graphics& g) {
            juce::Graphics::ScopedSaveState clip (g);
            g.reduceClipRegion (0, 0, 8, 24);
            blankItem.paintItem (g, 300, 24);
        });
        const auto treeText = paintedBy ([&] (juce::Graphics& g) {
            g.drawImageAt (treeReference, 0, 0);
            g.setColour (juce::Colours::white);
            g.setFont (FallbackTypeface::apply (juce::Font (0.9f * 24.0f, juce::Font::plain)));
            g.drawText (visual, juce::Rectangle<float> (13.0f, 0.0f, 300.0f, 24.0f), juce::Justification::centredLeft, true);
        });
        EXPECT_TRUE (samePixels (treeRow, treeText)) << "tree";

        browser.presetNameButton.setButtonText (logical);
        const auto shown = browser.presetNameButton.createComponentSnapshot (bar);
        browser.presetNameButton.setButtonText ({});
        auto barReference = browser.presetNameButton.createComponentSnapshot (bar);
        {
            juce::Graphics g (barReference);
            g.setFont (FallbackTypeface::apply (juce::Font (0.8f * look.textAreaSize.y, juce::Font::plain)));
            g.setColour (juce::Colours::black);
            g.drawFittedText (visual, juce::Rectangle<int> (0, 0, (int) look.textAreaSize.x, (int) look.textAreaSize.y),
                              juce::Justification::centred, 1);
        }
        EXPECT_TRUE (samePixels (shown, barReference)) << "name bar";
    }
}

TEST (PresetNameScripts, LeftToRightTextIsPassedOnUntouched)
{
    for (const char* text : { "Bass 2", "Caf\xc3\xa9 (live)", "\xe6\x97\xa5\xe6\x9c\xac", "\xec\x95\x88", "" })
    {
        const auto s = utf8 (text);
        EXPECT_EQ (FallbackTypeface::visualOrder (s).getCharPointer().getAddress(), s.getCharPointer().getAddress()) << text;
    }
}

// A character no installed font has is drawn as the font's empty box; every
// letter of these names that some installed font has must be drawn otherwise.
TEST (PresetNameScripts, NoBoxWhereAnInstalledFontHasTheCharacter)
{
    const auto box = glyphAlone (0xe000);

    for (const auto& name : scriptNames)
    {
        const auto visual = fribidiVisual (utf8 (name.utf8Name));

        for (auto p = visual.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            if (c != ' ' && installedFontHas (c))
            {
                EXPECT_FALSE (samePixels (glyphAlone (c), box)) << name.script << " U+" << juce::String::toHexString ((int) c);
            }
        }
    }
}

// The fallback answers for each block of Hangul with a font that has the
// letter asked for, whenever fontconfig knows a loadable font that has it.
TEST (PresetNameScripts, TheFallbackFindsEveryHangulLetterAnInstalledFontHas)
{
    const std::pair<juce::juce_wchar, juce::juce_wchar> ranges[] = {
        { 0x1100, 0x11ff },
        { 0x3130, 0x318f },
        { 0xa960, 0xa97f },
        { 0xac00, 0xd7a3 },
        { 0xd7b0, 0xd7ff },
    };

    int found = 0;

    for (const auto& [first, last] : ranges)
    {
        // Every 7th letter: each of the fallback's blocks of 128 is asked many times.
        for (auto c = first; c <= last; c += 7)
        {
            const auto family = platform::fallbackFontFamily (c);

            if (family.isNotEmpty())
            {
                EXPECT_TRUE (platform::fontHasCharacter (family, c)) << family << " U+" << juce::String::toHexString ((int) c);
                ++found;
            }
        }
    }

    const juce::juce_wchar syllable = 0xd55c;

    if (installedFontHas (syllable))
    {
        EXPECT_TRUE (platform::fallbackFontFamily (syllable).isNotEmpty());
    }

    EXPECT_GT (found, 0);
}

// Fonts for scripts with stacked marks have tall ascents and descents, and a
// font's height is their sum: Thai drawn at the row's font height came out at
// about half the size of the Latin beside it. Its letters must stand as tall
// as Latin small letters (in the Thai font's own proportions, a little taller),
// wherever a name shows.
TEST (PresetNameScripts, ThaiNamesAreDrawnAtTheSizeOfLatinOnes)
{
    const auto thai = utf8 ("\xe0\xb8\x81\xe0\xb8\x99\xe0\xb8\x9a\xe0\xb8\xa1"); // four letters without marks

    if (! installedFontHas (0x0e01))
        GTEST_SKIP() << "no installed font has Thai";

    BrowserRig rig;
    auto& browser = rig.open();

    // How many rows of the area hold ink: white letters on nothing in the
    // rows, black ones on the name bar's light grey.
    const auto inkHeight = [] (const juce::Image& image, juce::Rectangle<int> area, bool dark) {
        int top = -1, bottom = -1;

        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto pixel = image.getPixelAt (x, y);

                if (dark ? pixel.getBrightness() < 0.4f : pixel.getAlpha() > 128)
                {
                    top = top < 0 ? y : top;
                    bottom = y;
                }
            }
        }

        return top < 0 ? 0 : bottom - top + 1;
    };

    const struct
    {
        const char* where;
        std::function<juce::Image (const juce::String&)> draw;
        int textLeft; // the list's star and the tree's mark left out; on the bar, its frame all round
        bool dark;
    } surfaces[] = {
        { "list",
          [] (const juce::String& name) {
              MListBoxModel model;
              model.presetFiles.add (juce::File ("/presets/" + name + Globals::PresetExtention));
              return paintedBy ([&] (juce::Graphics& g) { model.paintListBoxItem (0, g, 300, 24, false); });
          },
          MListBoxModel::textX (24), false },
        { "tree",
          [] (const juce::String& name) {
              MTreeViewItem item (juce::File ("/presets/" + name), {});
              return paintedBy ([&] (juce::Graphics& g) { item.paintItem (g, 300, 24); });
          },
          13, false },
        { "name bar",
          [&] (const juce::String& name) {
              browser.presetNameButton.setButtonText (name);
              return browser.presetNameButton.createComponentSnapshot (browser.presetNameButton.getLocalBounds());
          },
          2, true },
    };

    for (const auto& surface : surfaces)
    {
        const auto latinImage = surface.draw ("mono"), thaiImage = surface.draw (thai);
        const auto area = surface.dark ? latinImage.getBounds().reduced (surface.textLeft) : latinImage.getBounds().withTrimmedLeft (surface.textLeft);
        const auto latin = inkHeight (latinImage, area, surface.dark), drawn = inkHeight (thaiImage, area, surface.dark);
        ASSERT_GT (latin, 0) << surface.where;
        EXPECT_NEAR ((double) drawn / latin, 1.1, 0.25) << surface.where << ": Thai " << drawn << " px, Latin " << latin << " px";
    }
}
