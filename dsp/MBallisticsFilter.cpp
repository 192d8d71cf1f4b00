#include "dsp/MBallisticsFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <xsimd/xsimd.hpp>

template <typename SampleType>
MBallisticsFilter<SampleType>::MBallisticsFilter()
    : attackCoefficient (coefficientFor (coefficientScale, attackTimeMs)),
      releaseCoefficient (coefficientFor (coefficientScale, releaseTimeMs))
{
}

template <typename SampleType>
double MBallisticsFilter<SampleType>::coefficientFor (double scale, double timeMs) noexcept
{
    return timeMs < 0.001 ? 0.0 : std::exp (scale / timeMs);
}

template <typename SampleType>
void MBallisticsFilter<SampleType>::updateScale() noexcept
{
    const auto scale = -2.0 * juce::MathConstants<double>::pi * (double) tauFactor / sampleRate;
    coefficientScale = scale;
    attackCoefficient = coefficientFor (scale, attackTimeMs);
    releaseCoefficient = coefficientFor (scale, releaseTimeMs);
    settingsChanged = true;
}

template <typename SampleType>
void MBallisticsFilter<SampleType>::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    updateScale();
    envelope.assign ((size_t) spec.numChannels, SampleType (0));
}

template <typename SampleType>
void MBallisticsFilter<SampleType>::setTauFactor (float newTauFactor)
{
    tauFactor = std::min (std::max (newTauFactor, 10.0f), 1000.0f);
    updateScale();
}

template <typename SampleType>
void MBallisticsFilter<SampleType>::setAttackTime (double attackMs)
{
    attackTimeMs = attackMs;
    attackCoefficient = coefficientFor (coefficientScale, attackMs);
    settingsChanged = true;
}

template <typename SampleType>
void MBallisticsFilter<SampleType>::setReleaseTime (double releaseMs)
{
    releaseTimeMs = releaseMs;
    releaseCoefficient = coefficientFor (coefficientScale, releaseMs);
    settingsChanged = true;
}

template <typename SampleType>
void MBallisticsFilter<SampleType>::takeNewSettings() noexcept
{
    // Asked once a block by followsLike: a plain read answers the usual case
    // without the locked exchange.
    if (! settingsChanged.load (std::memory_order_relaxed) || ! settingsChanged.exchange (false, std::memory_order_acquire))
        return;

    const double scale = coefficientScale;
    activeAttack = coefficientFor (scale, attackTimeMs);
    activeRelease = coefficientFor (scale, releaseTimeMs);

    // Also mends the public pair should two setters have crossed.
    attackCoefficient = activeAttack;
    releaseCoefficient = activeRelease;
}

template <typename SampleType>
int MBallisticsFilter<SampleType>::followPair (const SampleType* const* inputs, SampleType* const* levels,
                                               int numSamples, const std::atomic<bool>& stop) noexcept
{
    jassert (envelope.size() >= 2);

#if XSIMD_WITH_SSE2 || XSIMD_WITH_NEON64
    // Both lanes in one register: the choice of coefficient becomes a select
    // instead of a branch that noise makes unpredictable.
    using Pair = xsimd::make_sized_batch_t<SampleType, 2>;
    constexpr int chunk = 64;
    alignas (16) SampleType pair[2] = { envelope[0], envelope[1] };
    alignas (16) SampleType out[2 * chunk];
    auto state = Pair::load_aligned (pair);
    auto attack = Pair ((SampleType) activeAttack), release = Pair ((SampleType) activeRelease);
    const Pair zero ((SampleType) 0);
    int i = 0;

    for (int start = 0; start < numSamples && i == start; start += chunk)
    {
        const auto length = std::min (chunk, numSamples - start);
        const auto* left = inputs[0] + start;
        const auto* right = inputs[1] + start;
        int k = 0;

        for (; k < length; ++k)
        {
            if (stop.load (std::memory_order_relaxed))
                break;

            if (settingsChanged.load (std::memory_order_relaxed))
            {
                takeNewSettings();
                attack = Pair ((SampleType) activeAttack);
                release = Pair ((SampleType) activeRelease);
            }

            // Both candidates first, so the comparison runs beside them rather
            // than before them; a non-finite level is rare enough to branch on.
            // Put together in a register: read whole from two narrow stores
            // just made, the pair would wait for them to land.
            const auto v = xsimd::abs (Pair { left[k], right[k] });
            const auto rise = v + attack * (state - v);
            const auto fall = v + release * (state - v);
            const auto next = xsimd::select (v > state, rise, fall);
            next.store_aligned (out + 2 * k);
            const auto finite = xsimd::isfinite (next);
            state = xsimd::all (finite) ? next : xsimd::select (finite, next, zero);
        }

        for (int j = 0; j < k; ++j)
        {
            levels[0][start + j] = out[2 * j];
            levels[1][start + j] = out[2 * j + 1];
        }

        i += k;
    }

    state.store_aligned (pair);
    envelope[0] = pair[0];
    envelope[1] = pair[1];
    return i;
#else
    for (int i = 0; i < numSamples; ++i)
    {
        if (stop.load (std::memory_order_relaxed))
            return i;

        levels[0][i] = processSample (0, inputs[0][i]);
        levels[1][i] = processSample (1, inputs[1][i]);
    }

    return numSamples;
#endif
}

template <typename SampleType>
bool MBallisticsFilter<SampleType>::followsLike (MBallisticsFilter& other) noexcept
{
    takeNewSettings();
    other.takeNewSettings();

    const auto sameBits = [] (const auto& a, const auto& b) { return std::memcmp (&a, &b, sizeof (a)) == 0; };

    if (! sameBits (activeAttack, other.activeAttack) || ! sameBits (activeRelease, other.activeRelease)
        || envelope.size() != other.envelope.size())
        return false;

    // Element by element, each compare inline: asked every block of a pair,
    // where the library's compare of a run would be a call into its code.
    for (size_t c = 0; c < envelope.size(); ++c)
        if (! sameBits (envelope[c], other.envelope[c]))
            return false;

    return true;
}

template <typename SampleType>
void MBallisticsFilter<SampleType>::takeStateFrom (const MBallisticsFilter& other) noexcept
{
    if (envelope.size() == other.envelope.size())
        std::copy (other.envelope.begin(), other.envelope.end(), envelope.begin());
}

template class MBallisticsFilter<double>;
