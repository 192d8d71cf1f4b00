#include "processor/DriftSource.h"

#include "platform/Clock.h"

#include <algorithm>

namespace
{
    // The generator's own steps: a 48-bit linear congruence, the top 32 bits
    // scaled to the range.
    constexpr std::uint64_t multiplier = 0x5deece66dull, increment = 11, seedBits = 0xffffffffffffull;

    std::uint64_t step (std::uint64_t seed) noexcept
    {
        return (seed * multiplier + increment) & seedBits;
    }

    int valueOf (std::uint64_t seed) noexcept
    {
        const auto bits = (std::uint32_t) (seed >> 16);
        return (int) (((std::uint64_t) bits * 10000ull) >> 32);
    }

    double drawOf (int value) noexcept
    {
        return (double) value / 10000.0 / 100.0;
    }
}

void DriftSource::setSeed (juce::int64 seed) noexcept
{
    random.setSeed (seed);
}

double DriftSource::nextDraw() noexcept
{
    return drawOf (random.nextInt (10000));
}

void DriftSource::nextDraws (double* draws, int count) noexcept
{
    // The generator's own steps, taken here in a loop rather than a call each.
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
            seed = step (seed);
            values[i] = valueOf (seed);
        }

        for (int i = 0; i < length; ++i)
            draws[start + i] = drawOf (values[i]);
    }

    random.setSeed ((juce::int64) seed);
}

void DriftSource::skipDraws (int count) noexcept
{
    for (; count > maximumAhead; count -= maximumAhead)
        random.setSeed ((juce::int64) seedAfter (maximumAhead));

    if (count > 0)
        random.setSeed ((juce::int64) seedAfter (count));
}

double DriftSource::drawAhead (int ahead) const noexcept
{
    return drawOf (valueOf (seedAfter (ahead + 1)));
}

std::uint64_t DriftSource::seedAfter (int steps) const noexcept
{
    // n steps of the congruence make one, seed -> a seed + c (mod 2^48), with
    // a and c independent of the seed.
    struct Jump
    {
        std::uint64_t a = 1, c = 0;
    };

    struct Jumps
    {
        constexpr Jumps()
        {
            for (int n = 1; n <= maximumAhead; ++n)
                jump[n] = { jump[n - 1].a * multiplier, jump[n - 1].c * multiplier + increment };
        }

        Jump jump[maximumAhead + 1] {};
    };

    static constexpr Jumps jumps;
    const auto& j = jumps.jump[steps];
    return ((std::uint64_t) random.getSeed() * j.a + j.c) & seedBits;
}

std::uint32_t DriftSource::nowMs() const noexcept
{
    return held ? heldMs : platform::millisecondCounter();
}
