/*
 * Upsamples and downsamples by 2 with two half-band FIR filters from JUCE's equiripple design,
 * storing only each filter's even-position taps and its centre tap. Each channel keeps history
 * vectors holding the previous block's tail followed by the new samples; after each block the tail
 * is shifted to the front to lead the next one. processSamplesUp fills upBuffer at twice the
 * length. processSamplesDown reads upBuffer back, so it filters whatever the last up call left
 * there. prepare sizes everything for maximumBlockSize, and longer blocks are cut to that length.
 */
#include "dsp/MHalfBandOversampler.h"
#include "dsp/WrittenWhole.h"

#include <algorithm>

#include "dsp/DoubleLanes.h"
#include "dsp/WideClones.h"

namespace
{
    // The framework's highest-quality settings for its first (here only) 2x
    // stage, narrowed through single precision as it narrows them.
    constexpr float upTransition = 0.10f * 0.5f, upStopbandDb = -90.0f;
    constexpr float downTransition = 0.12f * 0.5f, downStopbandDb = -75.0f;

    constexpr int run = 32;

    // Output i sees the window history[i .. i + last]; its sum runs over the
    // tap pairs from the outside in, starting from 0, as a direct convolution
    // does. Outputs start .. start + 8 * sets - 1 are summed side by side, in
    // registers, each set waiting only on its own sums.
    template <int sets>
    [[gnu::always_inline]] inline void sumTapPairsGroup (const double* taps, int numTaps, int last, const double* history,
                                                         double* sums, int start) noexcept
    {
        DoubleLanes acc[(std::size_t) sets] {};

        for (int j = 0; j < numTaps; ++j)
        {
            const auto tap = taps[j];
            // Pointer a walks up from the window's start and b walks down from its end, so tap j
            // weights the two samples that share it by symmetry.
            const auto* a = history + start + j;
            const auto* b = history + start + last - j;

            for (int q = 0; q < sets; ++q)
                acc[q] += (lanesAt (a + doublesPerLanes * q) + lanesAt (b + doublesPerLanes * q)) * tap;
        }

        for (int q = 0; q < sets; ++q)
            lanesAt (sums + start + doublesPerLanes * q) = acc[q];
    }

    TARNWELL_WIDE_CLONES
    void sumTapPairs (const double* taps, int numTaps, int last, const double* history, double* sums,
                      int numOutputs) noexcept
    {
        int start = 0;

        // Outputs are summed in groups of 32, then 8, then one at a time: 45 outputs make one
        // group of 32, one of 8 and 5 single sums.
        for (; start + 32 <= numOutputs; start += 32)
            sumTapPairsGroup<4> (taps, numTaps, last, history, sums, start);

        for (; start + 8 <= numOutputs; start += 8)
            sumTapPairsGroup<1> (taps, numTaps, last, history, sums, start);

        for (; start < numOutputs; ++start)
        {
            double acc = 0.0;

            for (int j = 0; j < numTaps; ++j)
                acc += (history[start + j] + history[start + last - j]) * taps[j];

            sums[start] = acc;
        }
    }
}

void MHalfBandOversampler::HalfBand::design (double transitionWidth, double stopbandDb)
{
    const auto coefficients = juce::dsp::FilterDesign<double>::designFIRLowpassHalfBandEquirippleMethod (transitionWidth, stopbandDb);
    const auto* fir = coefficients->getRawCoefficients();
    const auto n = (int) coefficients->getFilterOrder() + 1;

    // A half-band filter of this method has 4m + 3 taps: every other one is 0
    // but the centre, which sits at an odd position.
    jassert (n % 4 == 3);
    // With n = 4m + 3, for example 7, half is 3 and the loop keeps fir[0] and fir[2]. fir[1] is a
    // zero, and fir[3] is the centre.
    const auto half = n / 2;

    evenTaps.clear();

    for (int k = 0; k < half; k += 2)
        evenTaps.push_back (fir[k]);

    centreTap = fir[half];
    order = n - 1;
}

MHalfBandOversampler::MHalfBandOversampler()
{
    up.design ((double) upTransition, (double) upStopbandDb);
    down.design ((double) downTransition, (double) downStopbandDb);
    // Each linear-phase filter delays by half its order at the 2x rate, and halving the sum gives
    // the latency in input samples.
    latency = (double) (up.order + down.order) * 0.5f / 2.0;
}

void MHalfBandOversampler::prepare (int numChannels, int maximumBlockSize)
{
    channels = juce::jmax (1, numChannels);
    maxSamples = juce::jmax (1, maximumBlockSize);
    upBuffer.setSize (channels, 2 * maxSamples);
    writeWhole (upBuffer);

    const auto sized = [this] (std::vector<std::vector<double>>& histories, int historyLength) {
        // Each history holds its carried-over tail plus room for a full block.
        histories.assign ((size_t) channels, std::vector<double> ((size_t) (historyLength + maxSamples), 0.0));
    };

    sized (upHistory, up.window() - 1);
    sized (downEvenHistory, down.window() - 1);
    // The odd phase only meets the centre tap, so its history needs just a delay of
    // evenTaps.size() samples.
    sized (downOddHistory, (int) down.evenTaps.size());

    reset();
}

void MHalfBandOversampler::reset() noexcept
{
    upBuffer.clear();

    for (auto* histories : { &upHistory, &downEvenHistory, &downOddHistory })
        for (auto& h : *histories)
            std::fill (h.begin(), h.end(), 0.0);
}

void MHalfBandOversampler::convolve (const HalfBand& filter, const double* history, double* sums, int numOutputs) noexcept
{
    sumTapPairs (filter.evenTaps.data(), (int) filter.evenTaps.size(), filter.window() - 1, history, sums, numOutputs);
}

juce::dsp::AudioBlock<double> MHalfBandOversampler::processSamplesUp (const juce::dsp::AudioBlock<const double>& input) noexcept
{
    const auto numChannels = juce::jmin ((int) input.getNumChannels(), channels);
    const auto n = juce::jmin ((int) input.getNumSamples(), maxSamples);
    const auto keep = up.window() - 1;
    const auto centre = (int) up.evenTaps.size();

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto& h = upHistory[(size_t) ch];
        const auto* x = input.getChannelPointer ((size_t) ch);
        auto* y = upBuffer.getWritePointer (ch);

        for (int i = 0; i < n; ++i)
            h[(size_t) (keep + i)] = 2 * x[i];

        double sums[run];

        for (int start = 0; start < n; start += run)
        {
            const auto length = std::min (run, n - start);
            convolve (up, h.data() + start, sums, length);

            for (int r = 0; r < length; ++r)
            {
                const auto i = start + r;
                // Even outputs sum the even taps over the window; odd outputs are the centre tap
                // applied to one delayed input.
                y[2 * i] = sums[r];
                y[2 * i + 1] = h[(size_t) (i + centre)] * up.centreTap;
            }
        }

        // The last keep samples move to the front as the next block's history.
        std::copy (h.begin() + n, h.begin() + n + keep, h.begin());
    }

    return juce::dsp::AudioBlock<double> (upBuffer).getSubBlock (0, (size_t) (2 * n));
}

void MHalfBandOversampler::processSamplesDown (juce::dsp::AudioBlock<double>& output) noexcept
{
    const auto numChannels = juce::jmin ((int) output.getNumChannels(), channels);
    const auto n = juce::jmin ((int) output.getNumSamples(), maxSamples);
    const auto keepEven = down.window() - 1;
    const auto delay = (int) down.evenTaps.size();

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto& even = downEvenHistory[(size_t) ch];
        auto& odd = downOddHistory[(size_t) ch];
        const auto* u = upBuffer.getReadPointer (ch);
        auto* y = output.getChannelPointer ((size_t) ch);

        for (int i = 0; i < n; ++i)
        {
            // The 2x input is split into two phases: even samples go into the even-tap history,
            // odd ones into the centre tap's delay.
            even[(size_t) (keepEven + i)] = u[2 * i];
            odd[(size_t) (delay + i)] = u[2 * i + 1];
        }

        convolve (down, even.data(), y, n);

        // The odd samples reach the centre tap through a delay, added last.
        for (int i = 0; i < n; ++i)
            y[i] += odd[(size_t) i] * down.centreTap;

        // Both histories carry their tails into the next block.
        std::copy (even.begin() + n, even.begin() + n + keepEven, even.begin());
        std::copy (odd.begin() + n, odd.begin() + n + delay, odd.begin());
    }
}
