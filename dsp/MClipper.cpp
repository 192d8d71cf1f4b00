/*
 * Clips up to two channels at a ceiling, bending samples between the knee's lower and upper edges
 * onto a curve that ends at the ceiling. Each block it takes the largest dB by which a changed
 * positive sample passed the ceiling and feeds it to a held, linearly falling readout. prepare
 * must run first: it sets the ramp length and the hold.
 */
#include "dsp/MClipper.h"

#include <cmath>

namespace
{
    double dbToGain (double db) noexcept
    {
        // -100 dB or below gives a gain of exactly 0.
        return db > -100.0 ? std::pow (10.0, db / 20.0) : 0.0;
    }
}

MClipper::MClipper() = default;

void MClipper::prepare (double sampleRate)
{
    // Falls over 0.7 s of samples, e.g. 33600 steps at 48000 Hz.
    gainReductionDb.reset ((int) std::floor (0.7 * sampleRate));
    gainReductionDb.setCurrentAndTargetValue (0.0);
    // 5 ms, at least one sample: 44100 Hz gives ceil(220.5) = 221.
    holdSamples = juce::jmax (1, (int) std::ceil (0.005 * sampleRate));
    samplesSinceRise = 0;
    holdElapsed = false;
}

void MClipper::process (juce::dsp::AudioBlock<double>& block, int hostSamples) noexcept
{
    const double ceiling = ceilingDb;
    const double knee = kneeDb;
    const auto numChannels = juce::jmin ((int) block.getNumChannels(), 2);
    const auto numSamples = (int) block.getNumSamples();

    double lastAmount[2] = { 0.0, 0.0 };
    clipAmountDb[0] = clipAmountDb[1] = 0.0;

    const auto c = dbToGain (ceiling);
    // With ceiling 0 dB and knee 10 dB, lo ≈ 0.562 and hi ≈ 1.778.
    const auto lo = dbToGain (ceiling - knee / 2.0);
    const auto hi = dbToGain (ceiling + knee / 2.0);

    // The knee curve is evaluated in single precision on purpose.
    const auto cf = (float) c;
    const auto lof = (float) lo;
    const auto hif = (float) hi;

    for (int i = 0; i < numSamples; ++i)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto x = block.getSample (ch, i);
            auto y = std::min (std::max (x, -c), c);

            // lo is never negative, so only the positive half-wave reaches the knee.
            if (hi > lo && lo <= x && x <= hi)
            {
                // Maps lo..hi onto lo..c along a quadratic in t: t = 0.5 gives (lo + 3c) / 4, ≈
                // 0.89 at the numbers above.
                const auto t = ((float) x - lof) / (hif - lof);
                const auto p = lof + t * (cf - lof);
                y = (double) (p + t * (cf - p));
            }

            if (y != x)
                lastAmount[ch] = (x > 0.0 ? std::max (20.0 * std::log10 (x), -100.0) : -100.0) - ceiling;

            clipAmountDb[ch] = std::max (clipAmountDb[ch], lastAmount[ch]);
            block.setSample (ch, i, y);
        }
    }

    auto amount = (float) std::max (clipAmountDb[0], clipAmountDb[1]);

    // An infinite sample has no meaningful over in dB; it must not poison the readout.
    if (! std::isfinite (amount))
        amount = 0.0f;

    // A negative hostSamples means the block's own length.
    updateReadout (amount, hostSamples >= 0 ? hostSamples : numSamples);
}

void MClipper::updateReadout (float amountDb, int numSamples) noexcept
{
    // A rise, or an equal value, jumps at once and restarts the hold.
    if ((double) amountDb >= gainReductionDb.getCurrentValue())
    {
        gainReductionDb.setCurrentAndTargetValue (amountDb);
        holdElapsed = false;
        samplesSinceRise = 0;
        return;
    }

    // Summed in 64 bits and capped at holdSamples, so the count cannot overflow.
    samplesSinceRise = (int) juce::jmin ((juce::int64) samplesSinceRise + numSamples, (juce::int64) holdSamples);

    if (samplesSinceRise >= holdSamples)
        holdElapsed = true;

    // Only sets the target; the ramp falls as its owner steps it.
    if (holdElapsed)
        gainReductionDb.setTargetValue (amountDb);

    if (! std::isfinite (gainReductionDb.getCurrentValue()))
        gainReductionDb.setCurrentAndTargetValue (0.0);
}
