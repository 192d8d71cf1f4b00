#include "look/FallbackTypeface.h"

#include "platform/FontFallback.h"

#if JUCE_LINUX || JUCE_BSD
#include <fribidi.h>
#endif

#include <algorithm>

namespace
{
    // A glyph number carries the face that draws it above the face's own glyph
    // number (a character code, at most 21 bits); the look's face is 0, so its
    // glyph numbers stay as they are.
    constexpr int faceShift = 21;
    constexpr int glyphMask = (1 << faceShift) - 1;

    // One per look typeface for the whole process, let go when the framework
    // shuts down, before the font library it draws with.
    struct Composites : juce::DeletedAtShutdown
    {
        ~Composites() override { clearSingletonInstance(); }

        std::map<juce::String, juce::Typeface::Ptr> byLook;
        juce::CriticalSection lock;

        JUCE_DECLARE_SINGLETON (Composites, false)
    };

    JUCE_IMPLEMENT_SINGLETON (Composites)

    // How tall a face's capital H is, as a share of the face's height; 0 when
    // it has none (its box would measure the box).
    float capitalHeight (juce::Typeface& face)
    {
        if (! platform::fontHasCharacter (face.getName(), 'H'))
            return 0.0f;

        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        face.getGlyphPositions ("H", glyphs, offsets);
        juce::Path outline;

        if (glyphs.size() != 1 || ! face.getOutlineForGlyph (glyphs.getFirst(), outline))
            return 0.0f;

        return outline.getBounds().getHeight();
    }
}

FallbackTypeface::FallbackTypeface (juce::Typeface::Ptr lookTypeface)
    : juce::Typeface (lookTypeface->getName(), lookTypeface->getStyle()),
      look (lookTypeface)
{
    faces.push_back (look);
    scales.push_back (1.0f);
}

juce::Font FallbackTypeface::apply (const juce::Font& lookFont)
{
    auto lookTypeface = lookFont.getTypefacePtr();

    if (lookTypeface == nullptr || dynamic_cast<FallbackTypeface*> (lookTypeface.get()) != nullptr)
        return lookFont;

    auto* composites = Composites::getInstance();
    const juce::ScopedLock guard (composites->lock);
    auto& composite = composites->byLook[lookTypeface->getName() + "\n" + lookTypeface->getStyle()];

    if (composite == nullptr)
        composite = new FallbackTypeface (lookTypeface);

    return juce::Font (composite).withHeight (lookFont.getHeight()).withHorizontalScale (lookFont.getHorizontalScale());
}

juce::String FallbackTypeface::visualOrder (const juce::String& text)
{
#if JUCE_LINUX || JUCE_BSD
    std::vector<FriBidiChar> logical;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        logical.push_back ((FriBidiChar) p.getAndAdvance());

    const auto rightToLeft = [] (FriBidiChar c) {
        const auto type = fribidi_get_bidi_type (c);
        return FRIBIDI_IS_RTL (type) || FRIBIDI_IS_EXPLICIT (type) || FRIBIDI_IS_ISOLATE (type);
    };

    if (std::none_of (logical.begin(), logical.end(), rightToLeft))
        return text;

    // The paragraph takes the direction of its first strong letter; Arabic is
    // joined into presentation forms, as the framework draws no shaping itself.
    std::vector<FriBidiChar> visual (logical.size() + 1, 0);
    FriBidiParType direction = FRIBIDI_PAR_ON;

    if (fribidi_log2vis (logical.data(), (FriBidiStrIndex) logical.size(), &direction, visual.data(), nullptr, nullptr, nullptr) == 0)
        return text;

    // A ligature leaves its second letter as a zero-width filler: nothing to draw.
    juce::String result;

    for (size_t i = 0; i < logical.size(); ++i)
        if (visual[i] != FRIBIDI_CHAR_FILL)
            result += juce::String::charToString ((juce::juce_wchar) visual[i]);

    return result;
#else
    // Elsewhere the system's text drawing orders and joins the letters itself.
    return text;
#endif
}

int FallbackTypeface::faceFor (juce::juce_wchar c)
{
    if (c < 0x80)
        return 0;

    const auto known = faceOfCharacter.find (c);

    if (known != faceOfCharacter.end())
        return known->second;

    int face = 0;

    if (! platform::fontHasCharacter (getName(), c))
    {
        const auto family = platform::fallbackFontFamily (c);

        for (size_t i = 1; i < faces.size() && face == 0; ++i)
            if (faces[i]->getName() == family)
                face = (int) i;

        if (face == 0 && family.isNotEmpty() && faces.size() < (size_t) (1 << (31 - faceShift)))
        {
            auto fallback = juce::Font (family, "Regular", 10.0f).getTypefacePtr();

            if (fallback != nullptr && fallback->getName() == family)
            {
                // Within reason: a face whose H is drawn oddly keeps nearly its own size.
                const auto own = capitalHeight (*fallback), looks = capitalHeight (*look);
                faces.push_back (fallback);
                scales.push_back (own > 0.0f && looks > 0.0f ? juce::jlimit (0.5f, 3.0f, looks / own) : 1.0f);
                face = (int) faces.size() - 1;
            }
        }
    }

    faceOfCharacter[c] = face;
    return face;
}

float FallbackTypeface::getAscent() const { return look->getAscent(); }
float FallbackTypeface::getDescent() const { return look->getDescent(); }
float FallbackTypeface::getHeightToPointsFactor() const { return look->getHeightToPointsFactor(); }
bool FallbackTypeface::isHinted() const { return look->isHinted(); }

float FallbackTypeface::getStringWidth (const juce::String& text)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    getGlyphPositions (text, glyphs, offsets);
    return offsets.getLast();
}

// Runs of characters drawn by the same face are measured together, so that
// the look's face keeps its kerning within its runs.
void FallbackTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    const juce::ScopedLock guard (lock);
    xOffsets.add (0.0f);
    float x = 0.0f;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto runStart = p;
        const auto face = faceFor (*p);
        int length = 0;

        while (! p.isEmpty() && faceFor (*p) == face)
        {
            ++p;
            ++length;
        }

        juce::Array<int> runGlyphs;
        juce::Array<float> runOffsets;
        faces[(size_t) face]->getGlyphPositions (juce::String (runStart, (size_t) length), runGlyphs, runOffsets);

        const auto scale = scales[(size_t) face];

        for (int i = 0; i < runGlyphs.size(); ++i)
        {
            glyphs.add ((face << faceShift) | (runGlyphs.getUnchecked (i) & glyphMask));
            xOffsets.add (x + scale * runOffsets[i + 1]);
        }

        x += scale * runOffsets.getLast();
    }
}

float FallbackTypeface::scaleOf (int glyphNumber)
{
    const juce::ScopedLock guard (lock);
    return scales[(size_t) juce::jlimit (0, (int) scales.size() - 1, glyphNumber >> faceShift)];
}

bool FallbackTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    juce::Typeface::Ptr face;

    {
        const juce::ScopedLock guard (lock);
        face = faces[(size_t) juce::jlimit (0, (int) faces.size() - 1, glyphNumber >> faceShift)];
    }

    // Scaled about the baseline, which every face's outlines start from.
    const auto scale = scaleOf (glyphNumber);

    if (! face->getOutlineForGlyph (glyphNumber & glyphMask, path))
        return false;

    if (scale != 1.0f)
        path.applyTransform (juce::AffineTransform::scale (scale));

    return true;
}

juce::EdgeTable* FallbackTypeface::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight)
{
    juce::Typeface::Ptr face;

    {
        const juce::ScopedLock guard (lock);
        face = faces[(size_t) juce::jlimit (0, (int) faces.size() - 1, glyphNumber >> faceShift)];
    }

    const auto scale = scaleOf (glyphNumber);
    return face->getEdgeTableForGlyph (glyphNumber & glyphMask, juce::AffineTransform::scale (scale).followedBy (transform),
                                       fontHeight * scale);
}
