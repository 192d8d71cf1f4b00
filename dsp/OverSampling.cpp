#include "dsp/OverSampling.h"
#include "dsp/WrittenWhole.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "dsp/DoubleLanes.h"
#include "dsp/WideClones.h"

namespace
{
    // Outputs start .. start + 8 * sets - 1 of a run of a 2x decimator:
    // output r is the sum over k of coeffs[k] times line[2r + k], in the order
    // of k from 0, with the line given as its even and odd samples. Each
    // set's sums wait only on themselves, so the more sets the fewer
    // additions stand in line behind one another.
    template <int sets>
    [[gnu::always_inline]] inline void sumTwoPhasesGroup (const double* coeffs, std::size_t length, const double* even,
                                                          const double* odd, double* acc, int start) noexcept
    {
        DoubleLanes sums[(std::size_t) sets] {};

        for (std::size_t k = 0; k < length; ++k)
        {
            const auto c = coeffs[k];
            const auto* x = ((k & 1) == 0 ? even : odd) + start + (int) (k / 2);

            for (int q = 0; q < sets; ++q)
                sums[q] += c * lanesAt (x + doublesPerLanes * q);
        }

        for (int q = 0; q < sets; ++q)
            lanesAt (acc + start + doublesPerLanes * q) = sums[q];
    }

    TARNWELL_WIDE_CLONES
    void sumTwoPhases (const double* coeffs, std::size_t length, const double* even, const double* odd, double* acc,
                       int count) noexcept
    {
        int start = 0;

        for (; start + 32 <= count; start += 32)
            sumTwoPhasesGroup<4> (coeffs, length, even, odd, acc, start);

        for (; start + 8 <= count; start += 8)
            sumTwoPhasesGroup<1> (coeffs, length, even, odd, acc, start);

        for (; start < count; ++start)
        {
            double sum = 0.0;

            for (std::size_t k = 0; k < length; ++k)
                sum += coeffs[k] * ((k & 1) == 0 ? even : odd)[start + (int) (k / 2)];

            acc[start] = sum;
        }
    }
}

template <typename SampleType>
void Decimator<SampleType>::initialize (double newSampleRate, double cutoffHz, unsigned newFactor, unsigned order)
{
    sampleRate = newSampleRate;
    factor = newFactor;
    oversampledRate = factor * sampleRate;

    const auto m = order + (order % 2);
    const auto taps = (std::size_t) m + 1;

    // A whole number of factor-sized writes fits the history; the padding
    // coefficients at the oldest end are 0.
    length = taps + factor - (taps % factor);
    coefficients.assign (length, SampleType (0));

    const auto f = ((sampleRate / 2.0 + cutoffHz) / 2.0) / oversampledRate;
    const auto w = 2.0 * juce::MathConstants<double>::pi * f;
    const auto half = (int) m / 2;
    const auto offset = length - taps;
    const auto pi = juce::MathConstants<double>::pi;

    double sum = 0.0;

    for (int n = 0; n <= (int) m; ++n)
    {
        double h;

        if (n == half)
        {
            h = w;
        }
        else
        {
            const auto k = (double) (n - half);
            const auto window = 0.4265907136715391
                                - 0.4965606190885641 * std::cos (2.0 * pi * n / (double) m)
                                + 0.07684866723989682 * std::cos (4.0 * pi * n / (double) m);
            h = std::sin (w * k) / k * window;
        }

        coefficients[offset + (std::size_t) n] = (SampleType) h;
        sum += h;
    }

    // The normalisation factor is rounded to single precision on purpose.
    const auto norm = (double) (float) (1.0 / sum);

    for (auto& c : coefficients)
        c = (SampleType) (c * norm);

    history.assign (length, SampleType (0));
    writeIndex = 0;
}

template <typename SampleType>
void Decimator<SampleType>::decimate (SampleType* input, SampleType* output, unsigned long numOutputSamples, bool) noexcept
{
    if (length == 0)
        return;

    const auto* coeffs = coefficients.data();
    auto* hist = history.data();

    // A run of outputs at a time: the history, oldest first, and the run's
    // input are laid out in one line, and the run's sums are taken side by
    // side, each over the same products in the same order as alone.
    constexpr std::size_t lineSize = 1024;
    constexpr unsigned long maxRun = 64;
    const auto kept = length - factor;

    if (length + factor <= lineSize)
    {
        const auto runLimit = std::min<unsigned long> (maxRun, (unsigned long) ((lineSize - kept) / factor));
        SampleType line[lineSize];

        for (unsigned long start = 0; start < numOutputSamples;)
        {
            const auto count = std::min (runLimit, numOutputSamples - start);
            const auto fresh = (std::size_t) count * factor;

            const auto oldest = (writeIndex + factor) % length;
            const auto firstPart = std::min (kept, length - oldest);
            std::copy (hist + oldest, hist + oldest + firstPart, line);
            std::copy (hist, hist + (kept - firstPart), line + firstPart);

            std::copy (input, input + fresh, line + kept);
            input += fresh;

            SampleType acc[maxRun] {};

            if constexpr (std::is_same_v<SampleType, double>)
            {
                if (factor == 2)
                {
                    // The line split into its even and odd samples, so that the
                    // samples a coefficient meets across the run lie side by side.
                    SampleType phases[2][lineSize / 2];
                    const auto pairs = (kept + fresh) / 2;

                    for (std::size_t m = 0; m < pairs; ++m)
                    {
                        phases[0][m] = line[2 * m];
                        phases[1][m] = line[2 * m + 1];
                    }

                    sumTwoPhases (coeffs, length, phases[0], phases[1], acc, (int) count);
                }
            }

            if (factor != 2 || ! std::is_same_v<SampleType, double>)
            {
                for (std::size_t k = 0; k < length; ++k)
                {
                    const auto c = coeffs[k];

                    for (unsigned long r = 0; r < count; ++r)
                        acc[r] += c * line[r * factor + k];
                }
            }

            std::copy (acc, acc + count, output + start);

            // Back into the history with the oldest sample first.
            std::copy (line + kept + fresh - length, line + kept + fresh, hist);
            writeIndex = 0;
            start += count;
        }

        return;
    }

    for (unsigned long i = 0; i < numOutputSamples; ++i)
    {
        for (unsigned j = 0; j < factor; ++j)
            hist[writeIndex++] = *input++;

        if (writeIndex >= length)
            writeIndex = 0;

        // Coefficient 0 meets the oldest sample, found at the write index.
        const auto firstRun = length - writeIndex;
        SampleType acc = 0;

        for (std::size_t k = 0; k < firstRun; ++k)
            acc += coeffs[k] * hist[writeIndex + k];

        for (std::size_t k = firstRun; k < length; ++k)
            acc += coeffs[k] * hist[k - firstRun];

        output[i] = acc;
    }
}

template <typename SampleType>
void Decimator<SampleType>::reset() noexcept
{
    std::fill (history.begin(), history.end(), SampleType {});
    writeIndex = 0;
}

template class Decimator<double>;

//==============================================================================
OverSampling::OverSampling() = default;
OverSampling::~OverSampling() = default;

void OverSampling::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    factor = 2.0f;
    inverseFactor = 0.5f;
    spec = newSpec;

    holdStates.assign ((std::size_t) spec.numChannels, HoldState {});

    upBuffer.setSize ((int) spec.numChannels, (int) ((float) spec.maximumBlockSize * factor));
    writeWhole (upBuffer);
    upBuffer.clear();

    const auto cutoff = (double) cutoffRatio * spec.sampleRate;
    decimators[0].initialize (spec.sampleRate, cutoff, (unsigned) factor, (unsigned) order);

    if (spec.numChannels == 2)
        decimators[1].initialize (spec.sampleRate, cutoff, (unsigned) factor, (unsigned) order);
}

void OverSampling::reset() noexcept
{
    for (auto& state : holdStates)
        state = HoldState {};

    upBuffer.clear();

    for (auto& decimator : decimators)
        decimator.reset();
}

void OverSampling::upsample (const juce::dsp::AudioBlock<const double>& input, int numChannels) noexcept
{
    const auto numIn = (int) input.getNumSamples();
    const auto numOut = (int) (factor * (float) numIn);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto& state = holdStates[(std::size_t) ch];
        const auto* in = input.getChannelPointer ((size_t) ch);
        auto* out = upBuffer.getWritePointer (ch);

        state.index = 0;

        for (int j = 0; j < numOut; ++j)
        {
            while (state.phase >= 1.0)
            {
                if (state.index < numIn)
                    state.held = (float) in[state.index++];

                state.phase -= 1.0;
            }

            state.phase += (double) inverseFactor;
            out[j] = state.held;
        }
    }
}
