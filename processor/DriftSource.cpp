#include "processor/DriftSource.h"

#include "platform/Clock.h"

#include <algorithm>

void DriftSource::setSeed (juce::int64 seed) noexcept
{
    random.setSeed (seed);
}

double DriftSource::nextDraw() noexcept
{
    return (double) random.nextInt (10000) / 10000.0 / 100.0;
}

void DriftSource::nextDraws (double* draws, int count) noexcept
{
    // The generator's own steps (a 48-bit linear congruence, the top 32 bits
    // scaled to the range), taken here in a loop rather than a call each.
    auto seed = (std::uint64_t) random.getSeed();

    // The congruence waits on its last step; the divisions do not, and are
    // taken in a loop of their own, several to a register.
    constexpr int run = 16;
    int values[run];

    for (int start = 0; start < count; start += run)
    {
        const auto length = std::min (run, count - start);

        for (int i = 0; i < length; ++i)
        {
            seed = (seed * 0x5deece66dull + 11) & 0xffffffffffffull;
            const auto bits = (std::uint32_t) (seed >> 16);
            values[i] = (int) (((std::uint64_t) bits * 10000ull) >> 32);
        }

        for (int i = 0; i < length; ++i)
            draws[start + i] = (double) values[i] / 10000.0 / 100.0;
    }

    random.setSeed ((juce::int64) seed);
}

std::uint32_t DriftSource::nowMs() const noexcept
{
    return held ? heldMs : platform::millisecondCounter();
}
