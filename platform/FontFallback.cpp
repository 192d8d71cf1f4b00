/*
 * Answers, through fontconfig on Linux and BSD, whether a family has a glyph for a character and
 * which installed family can stand in for it; on other systems both answers are fixed. Both entry
 * points take one mutex and fill caches that last for the program's life: a character set per
 * family, and fallback answers grouped by character range. The framework's list of typeface names
 * is read at the first lookup, and every family handed back must appear in it. Fontconfig objects
 * are held in unique_ptrs whose deleters call its destroy functions.
 */
#include "platform/FontFallback.h"

#include <juce_graphics/juce_graphics.h>

#if JUCE_LINUX || JUCE_BSD
#include <fontconfig/fontconfig.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace
{
    struct CharSetDeleter
    {
        void operator() (FcCharSet* set) const { FcCharSetDestroy (set); }
    };

    struct PatternDeleter
    {
        void operator() (FcPattern* pattern) const { FcPatternDestroy (pattern); }
    };

    struct FontSetDeleter
    {
        void operator() (FcFontSet* set) const { FcFontSetDestroy (set); }
    };

    using CharSet = std::unique_ptr<FcCharSet, CharSetDeleter>;
    using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

    // One answer of the fallback search, with the characters its font covers. fallbackFontFamily
    // reads a null set as covering every character of its range.
    struct Coverage
    {
        juce::String family;
        CharSet characters;
    };

    std::mutex lock;
    std::map<juce::String, CharSet> familyCharacters;
    std::map<juce::juce_wchar, std::vector<Coverage>> rangeFallbacks;
    std::unique_ptr<juce::StringArray> knownFamilies;

    // Characters share a range when they agree above their low 7 bits, so a range holds 128 code
    // points: U+4E2D (20013) falls in range 156, which runs from U+4E00 to U+4E7F.
    constexpr int rangeShift = 7;

    // The set read from a pattern belongs to that pattern, so a copy is returned for the caller to
    // own. The result is null when the font has no set.
    CharSet copyCharacters (FcPattern* font)
    {
        FcCharSet* characters = nullptr;

        if (FcPatternGetCharSet (font, FC_CHARSET, 0, &characters) != FcResultMatch || characters == nullptr)
            return {};

        return CharSet (FcCharSetCopy (characters));
    }

    // The framework knows fonts by the family name in the font file; the
    // system may list translated names first.
    juce::String familyTheFrameworkKnows (FcPattern* font)
    {
        // Filled on the first call and never refreshed, so a font installed later is not taken.
        // Callers hold the lock.
        if (knownFamilies == nullptr)
            knownFamilies = std::make_unique<juce::StringArray> (juce::Font::findAllTypefaceNames());

        FcChar8* name = nullptr;

        for (int i = 0; FcPatternGetString (font, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        {
            const auto family = juce::String::fromUTF8 (reinterpret_cast<const char*> (name));

            if (knownFamilies->contains (family))
                return family;
        }

        return {};
    }

    bool drawsInOutline (FcPattern* font)
    {
        FcBool flag = FcFalse;

        // Only an explicit no rules a font out. A font whose record lacks either property counts
        // as drawable.
        if (FcPatternGetBool (font, FC_OUTLINE, 0, &flag) == FcResultMatch && flag == FcFalse)
            return false;

        // The framework draws outlines only: colour bitmap fonts give nothing.
        if (FcPatternGetBool (font, FC_COLOR, 0, &flag) == FcResultMatch && flag == FcTrue)
            return false;

        return true;
    }

    const FcCharSet* charactersOfFamily (const juce::String& family)
    {
        // Each family's answer, null included, is cached at its first request, so later calls for
        // it never ask the system.
        auto found = familyCharacters.find (family);

        if (found != familyCharacters.end())
            return found->second.get();

        CharSet characters;
        Pattern pattern (FcPatternCreate());

        if (pattern != nullptr)
        {
            FcPatternAddString (pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*> (family.toRawUTF8()));
            FcConfigSubstitute (nullptr, pattern.get(), FcMatchPattern);
            FcDefaultSubstitute (pattern.get());

            FcResult result;
            Pattern match (FcFontMatch (nullptr, pattern.get(), &result));

            // Fontconfig returns its best substitute when the family is missing. Only a match the
            // framework knows by this very name gives its characters; otherwise null is cached,
            // and fontHasCharacter then answers true.
            if (match != nullptr && familyTheFrameworkKnows (match.get()) == family)
                characters = copyCharacters (match.get());
        }

        return familyCharacters.emplace (family, std::move (characters)).first->second.get();
    }

    Coverage findFallback (juce::juce_wchar c)
    {
        Pattern pattern (FcPatternCreate());
        CharSet wanted (FcCharSetCreate());

        if (pattern == nullptr || wanted == nullptr)
            return {};

        FcCharSetAddChar (wanted.get(), (FcChar32) c);
        FcPatternAddCharSet (pattern.get(), FC_CHARSET, wanted.get());
        FcPatternAddBool (pattern.get(), FC_SCALABLE, FcTrue);
        FcConfigSubstitute (nullptr, pattern.get(), FcMatchPattern);
        FcDefaultSubstitute (pattern.get());

        FcResult result;
        // Every font, best match first, without trimming to those that cover the wanted set, so
        // each one is checked for c below.
        std::unique_ptr<FcFontSet, FontSetDeleter> fonts (FcFontSort (nullptr, pattern.get(), FcFalse, nullptr, &result));

        if (fonts == nullptr)
            return {};

        for (int i = 0; i < fonts->nfont; ++i)
        {
            auto* font = fonts->fonts[i];
            FcCharSet* characters = nullptr;

            if (FcPatternGetCharSet (font, FC_CHARSET, 0, &characters) != FcResultMatch
                || ! FcCharSetHasChar (characters, (FcChar32) c) || ! drawsInOutline (font))
                continue;

            const auto family = familyTheFrameworkKnows (font);

            // The first font that has c, draws outlines and is known to the framework wins. A font
            // that fails any of these tests is passed over for the next one.
            if (family.isNotEmpty())
                return { family, copyCharacters (font) };
        }

        return {};
    }
}

namespace platform
{
    bool fontHasCharacter (const juce::String& family, juce::juce_wchar c)
    {
        const std::lock_guard<std::mutex> guard (lock);
        const auto* characters = charactersOfFamily (family);
        // Null means an unknown family, and it counts as having c.
        return characters == nullptr || FcCharSetHasChar (characters, (FcChar32) c);
    }

    juce::String fallbackFontFamily (juce::juce_wchar c)
    {
        const std::lock_guard<std::mutex> guard (lock);
        // operator[] creates the range's list on first use. Its answers are tried in the order
        // they were found.
        auto& known = rangeFallbacks[c >> rangeShift];

        for (const auto& coverage : known)
            if (coverage.characters == nullptr || FcCharSetHasChar (coverage.characters.get(), (FcChar32) c))
                return coverage.family;

        auto found = findFallback (c);

        // Nothing has it: remembered as an empty family for this character alone.
        if (found.family.isEmpty())
        {
            // The set holds c alone, so another character of the same range still starts its own
            // search instead of reading this empty answer.
            CharSet just (FcCharSetCreate());
            FcCharSetAddChar (just.get(), (FcChar32) c);
            found.characters = std::move (just);
        }

        known.push_back (std::move (found));
        return known.back().family;
    }
}

#else

namespace platform
{
    // Elsewhere the system's text drawing falls back to other fonts itself.
    bool fontHasCharacter (const juce::String&, juce::juce_wchar) { return true; }
    juce::String fallbackFontFamily (juce::juce_wchar) { return {}; }
}

#endif
