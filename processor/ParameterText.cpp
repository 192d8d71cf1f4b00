/*
 * Turns parameter values into host texts and typed texts back into values. Stepped controls hold a
 * table index, which clampedIndex bounds before a label is read. Link values get their text
 * through linkStepIndex, while linkParse snaps typed text to the nearest link label, so a typed 39
 * becomes 40, and 40 reads back as "40".
 */
#include "processor/ParameterText.h"

#include "processor/Globals.h"

#include <cmath>

namespace ParameterText
{
    namespace
    {
        // The same as a cast to int and back for every value an int can hold,
        // and defined for the ones it cannot (a typed 1e20, say).
        float truncateTowardZero (float value)
        {
            return std::trunc (value);
        }

        template <typename Table>
        int clampedIndex (const Table& table, float value)
        {
            // Negatives and NaN both fail this test and take index 0.
            if (! (value >= 0.0f))
                return 0;

            // Values above the table are capped at its last index, and the cast drops the
            // fraction: a knee of 2.7 reads index 2, label 3.
            return (int) juce::jmin (value, (float) (table.size() - 1));
        }

        float nearestLinkLabel (float value)
        {
            const auto t = truncateTowardZero (value);
            return Globals::linkLabelArray[Globals::nearestIndex (Globals::linkLabelArray, t)];
        }
    }

    juce::String general (float value)
    {
        return juce::String (value);
    }

    float parse (const juce::String& text)
    {
        return text.getFloatValue();
    }

    juce::String decimals (float value, int places, const juce::String& suffix)
    {
        return juce::String (value, places) + suffix;
    }

    juce::String truncatedDecibels (float value)
    {
        // -3.4567 becomes -3456.7, is cut to -3456, then becomes -3.456 before the two-place text.
        const auto truncated = truncateTowardZero (value * 1000.0f) / 1000.0f;
        return juce::String (truncated, 2) + " dB";
    }

    float negativeParse (const juce::String& text)
    {
        // "12" and "-12" both give -12.
        return -std::abs (parse (text));
    }

    juce::String kneeText (float value)
    {
        return general (Globals::kneeLabelArray[clampedIndex (Globals::kneeLabelArray, value)]) + " dB";
    }

    juce::String ratioText (float value)
    {
        const auto& label = Globals::ratioLabelPointsArray.getReference (clampedIndex (Globals::ratioLabelPointsArray, value));
        // The label is text, so it is read as a number and then printed the general way.
        return general (label.getFloatValue()) + ":1";
    }

    juce::String onOffText (float value)
    {
        return value > 0.5f ? "ON" : "OFF";
    }

    juce::String hammerText (float value)
    {
        if (value == 0.0f)
            return " Hammer OFF";

        return "Hammer :" + general (value);
    }

    juce::String sideChainFilterText (float value)
    {
        if (value == 0.0f)
            return "OFF";

        return juce::String (Globals::sideChainHpfLabelPointsArray[clampedIndex (Globals::sideChainHpfLabelPointsArray, value)]) + " Hz";
    }

    float sideChainFilterParse (const juce::String& text)
    {
        // Returns an index, not a frequency: "75" lies 5 from both 70 and 80 and gives index 5,
        // the first of the two.
        return (float) Globals::nearestIndex (Globals::sideChainHpfLabelPointsArray, parse (text));
    }

    juce::String linkText (float value, bool stepped)
    {
        if (! stepped)
            return general (value);

        // The label of the step the routing applies, whose break points lie
        // elsewhere than the labels'.
        const auto label = Globals::linkLabelArray[Globals::linkStepIndex (value)];
        return label == 0.0f ? juce::String ("OFF") : general (label);
    }

    float linkParse (const juce::String& text, bool stepped)
    {
        const auto typed = parse (text);
        // Stepped text is snapped to a label value, not an index, which linkText maps back through
        // linkStepIndex.
        return stepped ? nearestLinkLabel (typed) : typed;
    }
}
