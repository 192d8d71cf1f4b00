#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <vector>

/** The look's typeface, drawing each character it lacks with an installed font
    that has it, so that names in any script show as themselves. Text the look's
    typeface covers comes out exactly as it would alone.

    A font's height is its ascent plus descent, and fonts for scripts with
    stacked marks (Thai) have tall ones: at the look's height their letters
    would come out at about half size. Each other font is scaled so that its
    capital H is as tall as the look's, which sets its letters beside the
    look's at the size its designer gave them. */
class FallbackTypeface : public juce::Typeface
{
public:
    explicit FallbackTypeface (juce::Typeface::Ptr lookTypeface);

    /** The font, at its height, with the fallback over its typeface. */
    static juce::Font apply (const juce::Font& lookFont);

    /** A name as it is drawn from left to right: right-to-left runs in visual
        order, Arabic letters in their joined forms and mirrored brackets. Text
        without a right-to-left letter comes back untouched, so it draws exactly
        as before. For drawing only: the name itself stays as it was typed. */
    static juce::String visualOrder (const juce::String& text);

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    bool isHinted() const override;
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight) override;

private:
    int faceFor (juce::juce_wchar c);
    float scaleOf (int glyphNumber);

    const juce::Typeface::Ptr look;
    juce::CriticalSection lock;
    std::vector<juce::Typeface::Ptr> faces; // the look's first
    std::vector<float> scales; // of each face's glyphs, the look's 1
    std::map<juce::juce_wchar, int> faceOfCharacter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FallbackTypeface)
};
