#include "processor/DriftSource.h"

#include "platform/Clock.h"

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

    for (int i = 0; i < count; ++i)
    {
        seed = (seed * 0x5deece66dull + 11) & 0xffffffffffffull;
        const auto bits = (std::uint32_t) (seed >> 16);
        const auto value = (int) (((std::uint64_t) bits * 10000ull) >> 32);
        draws[i] = (double) value / 10000.0 / 100.0;
    }

    random.setSeed ((juce::int64) seed);
}

std::uint32_t DriftSource::nowMs() const noexcept
{
    return held ? heldMs : platform::millisecondCounter();
}
