/*
 * Hands out the artwork's three fonts and funnels all text measuring and drawing through one
 * shared mutex. Each font face is read from its DejaVu file on first use and kept for the rest of
 * the run; if the file is missing, the framework's default face in the matching style is used
 * instead.
 */
#include "Typography.h"

#include <mutex>

namespace
{
    std::mutex& textLock()
    {
        // A function-local static, so the mutex is built once, without races, on first call, and
        // both drawCentred and width lock this same instance.
        static std::mutex lock;
        return lock;
    }

    juce::Typeface::Ptr load (const char* fileName)
    {
        const juce::File file (juce::String ("/usr/share/fonts/truetype/dejavu/") + fileName);
        juce::MemoryBlock data;

        // An unreadable or empty file returns nullptr, which make turns into the framework's own
        // font at the requested height and style.
        if (file.loadFileAsData (data) && data.getSize() > 0)
            return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());

        return nullptr;
    }

    juce::Font make (const juce::Typeface::Ptr& face, float height, int style)
    {
        if (face != nullptr)
            return juce::Font (face).withHeight (height);

        return juce::Font (height, style);
    }
}

juce::Font Typography::bold (float height)
{
    // Loaded once per run; a failed load is cached as nullptr too, so it is never retried.
    static const auto face = load ("DejaVuSans-Bold.ttf");
    return make (face, height, juce::Font::bold);
}

juce::Font Typography::condensedBold (float height)
{
    static const auto face = load ("DejaVuSansCondensed-Bold.ttf");
    return make (face, height, juce::Font::bold);
}

juce::Font Typography::regular (float height)
{
    static const auto face = load ("DejaVuSans.ttf");
    return make (face, height, juce::Font::plain);
}

void Typography::drawCentred (juce::Graphics& g, const juce::String& text, juce::Point<float> centre,
                              const juce::Font& font, juce::Colour colour)
{
    const std::lock_guard<std::mutex> guard (textLock());
    g.setFont (font);
    g.setColour (colour);
    // The box is 4 wider than the measured text, so drawText has room to spare: text 50 wide
    // centred at x = 100 gets a box from 73 to 127.
    const auto w = font.getStringWidthFloat (text) + 4.0f;
    const auto h = font.getHeight();
    g.drawText (text, juce::Rectangle<float> (centre.x - w * 0.5f, centre.y - h * 0.5f, w, h),
                juce::Justification::centred, false);
}

float Typography::width (const juce::String& text, const juce::Font& font)
{
    const std::lock_guard<std::mutex> guard (textLock());
    return font.getStringWidthFloat (text);
}
