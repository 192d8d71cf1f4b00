#include "editor/MeterScale.h"

#include <juce_events/juce_events.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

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
        // The meters ask for the same few numbers on every tick, and formatting
        // one goes through a stream: the last few are remembered instead.
        struct Recent
        {
            std::uint32_t bits = 0;
            int decimals = -1;
            juce::String text;
        };

        const auto shown = value + 0.0f;

        // Remembered for the message thread only, and not per thread: a
        // thread-local with a destructor would keep the module from ever being
        // unloaded while the host's GUI thread lives.
        if (! juce::MessageManager::existsAndIsCurrentThread())
            return juce::String (shown, decimals);

        static std::array<Recent, 8> recent;

        std::uint32_t bits = 0;
        std::memcpy (&bits, &shown, sizeof (bits));

        auto& slot = recent[(bits ^ (bits >> 13) ^ (std::uint32_t) decimals) % recent.size()];

        if (slot.bits != bits || slot.decimals != decimals)
            slot = { bits, decimals, juce::String (shown, decimals) };

        return slot.text;
    }
}
