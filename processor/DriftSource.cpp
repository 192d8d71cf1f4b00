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

std::uint32_t DriftSource::nowMs() const noexcept
{
    return held ? heldMs : platform::millisecondCounter();
}
