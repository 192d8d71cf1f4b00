/*
 * Packs the fall's start value (float bits, upper half) and its steps left (lower half) into one
 * 64-bit word. Readers unpack a single load and compute the shown value from it. pushReading and
 * skip each loop on a compare-exchange and recompute from the freshly loaded word, so a raise from
 * the audio thread and a step from the timer never overwrite each other unseen.
 */
#include "processor/MeterPeakLevel.h"

#include <algorithm>
#include <cstring>

MeterPeakLevel::MeterPeakLevel (float floorDb) noexcept
    : floor (floorDb),
      state (pack ({ floorDb, 0 }))
{
}

uint64_t MeterPeakLevel::pack (State s) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &s.start, sizeof (bits));
    // Going through uint32_t keeps a negative count from sign-extending over the float bits.
    return ((uint64_t) bits << 32) | (uint32_t) s.stepsLeft;
}

MeterPeakLevel::State MeterPeakLevel::unpack (uint64_t word) noexcept
{
    State s;
    const auto bits = (uint32_t) (word >> 32);
    std::memcpy (&s.start, &bits, sizeof (bits));
    s.stepsLeft = (int32_t) (uint32_t) (word & 0xffffffffu);
    return s;
}

double MeterPeakLevel::valueOf (State s) const noexcept
{
    const auto steps = rampSteps.load (std::memory_order_relaxed);

    if (s.stepsLeft <= 0 || steps <= 0)
        return s.start;

    // A linear glide from start to the floor over the ramp, seen with stepsLeft to go.
    return (double) floor + ((double) s.start - (double) floor) * (double) s.stepsLeft / (double) steps;
}

void MeterPeakLevel::reset (int newRampSteps) noexcept
{
    rampSteps.store (std::max (0, newRampSteps), std::memory_order_relaxed);
    state.store (pack ({ floor, 0 }));
}

void MeterPeakLevel::setCurrentAndTargetValue (float newValue) noexcept
{
    state.store (pack ({ newValue, 0 }));
}

void MeterPeakLevel::pushReading (float readingDb) noexcept
{
    auto word = state.load();

    for (;;)
    {
        const auto s = unpack (word);
        const auto current = valueOf (s);
        State next;

        if ((double) readingDb > current)
        {
            next = { readingDb, 0 };
        }
        else
        {
            // A meter resting on the floor or already falling is left alone; restarting the fall
            // would jump it back up to its start.
            const bool fallingAlready = s.stepsLeft > 0 || s.start == floor;

            if (fallingAlready)
                return;

            const auto steps = rampSteps.load (std::memory_order_relaxed);
            // With no ramp length the meter drops straight to the floor.
            next = steps > 0 ? State { s.start, steps } : State { floor, 0 };
        }

        // On failure the word holds the newer state and the loop recomputes from it; spurious
        // failures just retry.
        if (state.compare_exchange_weak (word, pack (next)))
            return;
    }
}

void MeterPeakLevel::skip (int numSteps) noexcept
{
    if (numSteps <= 0)
        return;

    auto word = state.load();

    for (;;)
    {
        const auto s = unpack (word);

        if (s.stepsLeft <= 0)
            return;

        // An overshoot lands on the floor: with 30 steps left, a skip of 40 ends the fall.
        const auto next = numSteps >= s.stepsLeft ? State { floor, 0 }
                                                  : State { s.start, s.stepsLeft - numSteps };

        if (state.compare_exchange_weak (word, pack (next)))
            return;
    }
}

double MeterPeakLevel::getCurrentValue() const noexcept
{
    return valueOf (unpack (state.load()));
}

double MeterPeakLevel::getTargetValue() const noexcept
{
    const auto s = unpack (state.load());
    return s.stepsLeft > 0 ? (double) floor : (double) s.start;
}

bool MeterPeakLevel::isSmoothing() const noexcept
{
    return unpack (state.load()).stepsLeft > 0;
}
