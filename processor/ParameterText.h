#pragma once

#include <juce_core/juce_core.h>

// Conversions between parameter values and the texts hosts show for them.
namespace ParameterText
{
    /** The number as a stream prints it by default: up to six significant digits. */
    juce::String general (float value);
    /** The leading number of the text, 0 when there is none. */
    float parse (const juce::String& text);

    /** Fixed-point text with the given decimals, then the suffix. */
    juce::String decimals (float value, int places, const juce::String& suffix = {});
    /** Cut toward zero to three decimals, then shown with two and the suffix. */
    juce::String truncatedDecibels (float value);
    /** Minus the absolute value of the typed number: thresholds are never positive. */
    float negativeParse (const juce::String& text);

    juce::String kneeText (float value);
    juce::String ratioText (float value);
    juce::String onOffText (float value);
    juce::String hammerText (float value);

    juce::String sideChainFilterText (float value);
    float sideChainFilterParse (const juce::String& text);

    juce::String linkText (float value, bool stepped);
    float linkParse (const juce::String& text, bool stepped);
}
