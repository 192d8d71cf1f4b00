#include "editor/MeterScale.h"

#include <cmath>

namespace meters
{
    float clampReading (float value, float bottom, float top) noexcept
    {
        if (std::isnan (value))
            return bottom;

        return juce::jlimit (bottom, top, value);
    }

    int frameFor (float proportion, int frameCount) noexcept
    {
        if (frameCount <= 0)
            return -1;

        const auto p = clampReading (proportion, 0.0f, 1.0f);
        return (int) std::round ((float) (frameCount - 1) * p);
    }

    float levelProportion (float db, juce::Range<float> span) noexcept
    {
        if (span.isEmpty())
            return 0.0f;

        const auto bottom = span.getStart();
        return std::pow ((clampReading (db, bottom, span.getEnd()) - bottom) / span.getLength(), 3.1f);
    }

    juce::String numberText (float value, int decimals)
    {
        return juce::String (value + 0.0f, decimals);
    }
}
