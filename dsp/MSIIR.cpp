/*
 * Turns per-channel atomic settings into biquad coefficients and runs them through two
 * vexcore::Filter cores, one per channel. updateCoefficients reads the rate stored by prepare and
 * caps each frequency. It designs both channels, hands each successful design to its core, then
 * bumps the design counters. process filters the first two channels of a buffer or block in place,
 * or the first channel alone. processInSeries tries one combined stereo pass over every unbypassed
 * filter and otherwise runs each filter's own processing in turn.
 */
#include "dsp/MSIIR.h"

#include "dsp/GlidingBiquadPairs.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double pi = juce::MathConstants<double>::pi;

    // Raw biquad values b0, b1, b2, a0, a1, a2 (Audio EQ Cookbook forms, with
    // the bilinear pre-warp written through tan for the pass filters). Returns
    // false for a type that computes nothing.
    bool design (int type, double f, double fs, double Q, double g, double* v) noexcept
    {
        // A frequency or Q at or below 0 gives a finite but unstable set for
        // some types; such a setting is refused like a non-finite one.
        if (! (Q > 0.0))
            return false;

        // This first switch only validates. The pass types need a positive frequency. The peak and
        // shelves take any frequency, since they floor it at 2 Hz below. Any other type computes
        // nothing.
        switch (type)
        {
            case MSIIR::lowPass:
            case MSIIR::highPass:
            case MSIIR::bandPass:
                if (! (f > 0.0))
                    return false;

                break;

            case MSIIR::peak:
            case MSIIR::lowShelf:
            case MSIIR::highShelf:
                break;

            default:
                return false;
        }

        switch (type)
        {
            case MSIIR::lowPass:
            {
                // n is the cotangent of the pre-warped angle, and every term is already divided by
                // a0, hence v[3] of 1. At f = fs / 4 and Q = 0.707, n = 1 and c ≈ 0.293, giving b
                // ≈ 0.293, 0.586, 0.293 and a ≈ 1, 0, 0.172; the two sums match, for a DC gain of
                // 1.
                const auto n = 1.0 / std::tan (pi * f / fs);
                const auto c = 1.0 / (1.0 + n / Q + n * n);
                v[0] = c;
                v[1] = 2.0 * c;
                v[2] = c;
                v[3] = 1.0;
                v[4] = 2.0 * c * (1.0 - n * n);
                v[5] = c * (1.0 - n / Q + n * n);
                return true;
            }

            case MSIIR::highPass:
            {
                // Here n is the tangent itself, which turns the same normalised form into a high
                // pass.
                const auto n = std::tan (pi * f / fs);
                const auto c = 1.0 / (1.0 + n / Q + n * n);
                v[0] = c;
                v[1] = -2.0 * c;
                v[2] = c;
                v[3] = 1.0;
                v[4] = 2.0 * c * (n * n - 1.0);
                v[5] = c * (1.0 - n / Q + n * n);
                return true;
            }

            case MSIIR::bandPass:
            {
                const auto n = 1.0 / std::tan (pi * f / fs);
                const auto c = 1.0 / (1.0 + n / Q + n * n);
                // A b1 of 0 and b2 = -b0 put zeros at DC and at Nyquist.
                v[0] = c * n / Q;
                v[1] = 0.0;
                v[2] = -c * n / Q;
                v[3] = 1.0;
                v[4] = 2.0 * c * (1.0 - n * n);
                v[5] = c * (1.0 - n / Q + n * n);
                return true;
            }

            default:
                break;
        }

        // Only the peak and the shelves floor their frequency at 2 Hz.
        const auto w = 2.0 * pi * std::max (f, 2.0) / fs;
        const auto root = std::sqrt (g);
        // A is the square root of the linear gain, so the peak's centre and the low shelf's DC
        // gain both work out to A² = g: g = 4 gives A = 2 and about +12 dB. A negative g gives a
        // NaN root, which this comparison turns into 0.
        const auto A = root > 0.0 ? root : 0.0;
        const auto sinW = std::sin (w);
        const auto cosW = std::cos (w);

        if (type == MSIIR::peak)
        {
            const auto alpha = sinW / (2.0 * Q);
            v[0] = 1.0 + alpha * A;
            v[1] = -2.0 * cosW;
            v[2] = 1.0 - alpha * A;
            v[3] = 1.0 + alpha / A;
            v[4] = -2.0 * cosW;
            v[5] = 1.0 - alpha / A;
            return true;
        }

        const auto beta = sinW * std::sqrt (A) / Q;

        if (type == MSIIR::lowShelf)
        {
            v[0] = A * ((A + 1.0) - (A - 1.0) * cosW + beta);
            v[1] = 2.0 * A * ((A - 1.0) - (A + 1.0) * cosW);
            v[2] = A * ((A + 1.0) - (A - 1.0) * cosW - beta);
            v[3] = (A + 1.0) + (A - 1.0) * cosW + beta;
            v[4] = -2.0 * ((A - 1.0) + (A + 1.0) * cosW);
            v[5] = (A + 1.0) + (A - 1.0) * cosW - beta;
            return true;
        }

        // Only highShelf reaches here. Unlike the pass filters, the peak and both shelves leave a0
        // unnormalised in v[3].
        v[0] = A * ((A + 1.0) + (A - 1.0) * cosW + beta);
        v[1] = -2.0 * A * ((A - 1.0) + (A + 1.0) * cosW);
        v[2] = A * ((A + 1.0) + (A - 1.0) * cosW - beta);
        v[3] = (A + 1.0) - (A - 1.0) * cosW + beta;
        v[4] = 2.0 * ((A - 1.0) - (A + 1.0) * cosW);
        v[5] = (A + 1.0) - (A - 1.0) * cosW - beta;
        return true;
    }
}

MSIIR::MSIIR (FilterType filterType, int) : type (filterType) {}

MSIIR::~MSIIR() = default;

void MSIIR::prepare (juce::dsp::ProcessSpec newSpec, int)
{
    spec = newSpec;
    // Stored atomically so that updateCoefficients on another thread reads the rate without
    // touching spec.
    designRate.store (spec.sampleRate);

    for (auto& f : filter)
        f.prepare (spec);

    updateCoefficients();

    for (auto& f : filter)
        f.resetState();
}

void MSIIR::updateCoefficients()
{
    const auto fs = designRate.load();
    // Frequencies at or above 0.476 of the rate are designed at that limit. At 44100 Hz a request
    // of 22000 Hz becomes about 20991.6 Hz, rounded through single precision like the float
    // fields.
    const auto limit = 0.476 * fs;

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto requested = static_cast<double> (frequency[ch].load());
        const auto f = requested < limit ? requested : static_cast<double> (static_cast<float> (limit));

        double raw[6];

        // A refused design leaves that channel's core with the response it already had; the
        // counters below move either way.
        if (design (type, f, fs, static_cast<double> (q[ch].load()), static_cast<double> (gain[ch].load()), raw))
            filter[ch].setCoefficients (raw);
    }

    // Release ordering here lets a reader that acquires the new count also see the setCoefficients
    // calls made before it.
    designs.fetch_add (1, std::memory_order_acq_rel);

    if (designsAlsoCounted != nullptr)
        designsAlsoCounted->fetch_add (1, std::memory_order_acq_rel);
}

void MSIIR::filterChannels (double* const* channels, int numChannels, int numSamples) noexcept
{
    // Only the first two channels are filtered; any further ones pass through unchanged.
    if (numChannels >= 2)
    {
        vexcore::Filter::processStereoInPlace (filter[0], filter[1], channels[0], channels[1], numSamples);
    }
    else
    {
        auto& core = filter[0];
        core.processInternal (channels[0], channels[0], numSamples, core.coefficients.getRawDataPointer());
    }

    // Filtering leaves a filter's states snapped to zero, so they are not
    // checked a second time here.
}

bool MSIIR::filtersLike (MSIIR& other) noexcept
{
    if (type != other.type || bypassed.load() != other.bypassed.load())
        return false;

    // Both channels must agree, in response and in state.
    for (int ch = 0; ch < 2; ++ch)
        if (! filter[ch].hasSameResponseAs (other.filter[ch]) || ! filter[ch].hasSameStateAs (other.filter[ch]))
            return false;

    return true;
}

void MSIIR::takeStateFrom (const MSIIR& other) noexcept
{
    for (int ch = 0; ch < 2; ++ch)
        filter[ch].takeStateFrom (other.filter[ch]);
}

void MSIIR::process (juce::AudioBuffer<double>& buffer) noexcept
{
    const auto numChannels = buffer.getNumChannels();

    if (bypassed.load() || numChannels == 0)
    {
        if (numChannels > 0)
            buffer.getWritePointer (0); // marks the buffer as not clear

        return;
    }

    filterChannels (buffer.getArrayOfWritePointers(), numChannels, buffer.getNumSamples());
}

void MSIIR::process (juce::dsp::AudioBlock<double>& block) noexcept
{
    const auto numChannels = static_cast<int> (block.getNumChannels());

    if (bypassed.load() || numChannels == 0)
        return;

    // The second pointer is null for mono, where filterChannels reads only the first.
    double* channels[2] = { block.getChannelPointer (0), numChannels > 1 ? block.getChannelPointer (1) : nullptr };
    filterChannels (channels, numChannels, static_cast<int> (block.getNumSamples()));
}

void MSIIR::filterInSeries (std::initializer_list<MSIIR*> filters, double* const* channels, int numChannels,
                            int numSamples) noexcept
{
    // A stereo cascade of biquads runs as one pass, on the targets where
    // every glide has landed.
    constexpr auto maxStages = vexcore::Filter::maxStagesInSeries;
    vexcore::Filter* lefts[maxStages];
    vexcore::Filter* rights[maxStages];
    int count = 0;
    // One pass needs two channels and no more filters than the pointer arrays hold.
    bool onePass = numChannels >= 2 && filters.size() <= (size_t) maxStages;
    bool landed = true;

    for (auto* f : filters)
    {
        if (! onePass)
            break;

        // Bypassed filters are skipped and take no slot in the arrays.
        if (f->bypassed.load())
            continue;

        auto& left = f->filter[0];
        auto& right = f->filter[1];
        // Reassigned for each filter, so a stage that is not ready as a biquad sends every filter
        // to the fallback below. It does so by stopping the loop at the next turn, or by being the
        // last stage.
        onePass = left.readyAsBiquad() & right.readyAsBiquad();
        landed = landed && left.isOnTargets() && right.isOnTargets();
        lefts[count] = &left;
        rights[count] = &right;
        ++count;
    }

    if (onePass)
    {
        if (count == 0)
            return;

        if (landed)
            vexcore::Filter::processPairsInSeriesOnTargets (lefts, rights, count, channels[0], channels[1], numSamples);
        else
            vexcore::glideBiquadPairsInSeries (lefts, rights, count, channels[0], channels[1], numSamples);

        return;
    }

    // Fallback: each unbypassed filter filters the channels in turn.
    for (auto* f : filters)
        if (! f->bypassed.load() && numChannels > 0)
            f->filterChannels (channels, numChannels, numSamples);
}

void MSIIR::processInSeries (std::initializer_list<MSIIR*> filters, juce::AudioBuffer<double>& buffer) noexcept
{
    if (buffer.getNumChannels() > 0)
        filterInSeries (filters, buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
}

void MSIIR::processInSeries (std::initializer_list<MSIIR*> filters, juce::dsp::AudioBlock<double>& block) noexcept
{
    const auto numChannels = static_cast<int> (block.getNumChannels());

    if (numChannels == 0)
        return;

    double* channels[2] = { block.getChannelPointer (0), numChannels > 1 ? block.getChannelPointer (1) : nullptr };
    filterInSeries (filters, channels, numChannels, static_cast<int> (block.getNumSamples()));
}
