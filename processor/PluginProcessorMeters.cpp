#include "processor/PluginProcessor.h"
#include "presets/PresetFormat.h"

#include "dsp/EngineKernels.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>

namespace
{
    float shiftIntoWindow (float* readings, int length, float x) noexcept
    {
        auto sum = 0.0f;

        for (int i = 0; i + 1 < length; ++i)
        {
            const auto reading = readings[i + 1];
            readings[i] = reading;
            sum += reading;
        }

        readings[length - 1] = x;
        return sum + x;
    }

    [[gnu::noinline]] float shiftIntoUnsizedWindow (juce::Array<float, juce::DummyCriticalSection, 0>& window,
                                                    int length, float x)
    {
        for (int i = 0; i + 1 < length; ++i)
            window.set (i, window[i + 1]);

        window.set (length - 1, x);

        auto sum = 0.0f;

        for (int i = 0; i < length; ++i)
            sum += window[i];

        return sum;
    }

    float levelInDecibels (double magnitude) noexcept
    {
        double decibels;
        EngineKernels::active().decibels (&magnitude, &decibels, 1);
        return (float) decibels;
    }
}

int PluginProcessor::rmsWindowLengthFor (int maximumBlockSize) noexcept
{
    if (maximumBlockSize <= 0)
        return 16;

    const auto length = (int) (2.0 * std::pow (1024.0 / (double) maximumBlockSize, 0.2));
    return length > 0 ? length : 16;
}

void PluginProcessor::calculateLevel (MeterPeakLevel& level, juce::AudioBuffer<double>& buffer,
                                      int channel, Globals::LevelType type)
{
    auto x = meterFloor;

    if (channel >= 0 && channel < getMainBusNumInputChannels())
    {
        const auto numSamples = buffer.getNumSamples();
        const bool readable = ! buffer.hasBeenCleared() && channel < buffer.getNumChannels() && numSamples > 0;
        double magnitude = 0.0;

        if (readable)
            magnitude = type == Globals::LevelType::peak ? buffer.getMagnitude (channel, 0, numSamples)
                                                         : buffer.getRMSLevel (channel, 0, numSamples);

        x = levelInDecibels (magnitude);
    }

    if (channel == 0 || channel == 1)
        level.pushReading (x);
}

void PluginProcessor::io_calRMS (juce::AudioBuffer<double>& buffer, int channel, std::atomic<double>& level,
                                 juce::Array<float, juce::DummyCriticalSection, 0>& window, std::atomic<bool>& fresh)
{
    // A mono preparation shows its one channel on both halves of a meter pair.
    const auto measured = preparedChannels.load (std::memory_order_relaxed) >= 2 ? channel : 0;
    const auto numSamples = buffer.getNumSamples();
    auto x = -100.0f;

    if (numSamples > 0 && ! buffer.hasBeenCleared() && measured >= 0 && measured < buffer.getNumChannels())
        x = levelInDecibels (buffer.getRMSLevel (measured, 0, numSamples));

    addWindowedLevel (x, level, window, fresh);
}

void PluginProcessor::addWindowedLevel (float x, std::atomic<double>& level,
                                        juce::Array<float, juce::DummyCriticalSection, 0>& window, std::atomic<bool>& fresh)
{
    const auto length = rmsWindowLength;

    if (length <= 0)
        return;

    // The window is sized on preparation: shifted in place and summed in the
    // same pass, oldest first, with no call on the way, so the audio thread's
    // four windows a block need no registers saved.
    const auto sum = window.size() == length ? shiftIntoWindow (window.getRawDataPointer(), length, x)
                                             : shiftIntoUnsizedWindow (window, length, x);

    // The mean of block levels in dB, not the level of the blocks' samples.
    const auto mean = (double) (sum / (float) length);
    auto previous = level.load (std::memory_order_relaxed);

    while (mean > previous && ! level.compare_exchange_weak (previous, mean))
    {
    }

    // The reader's exchange acquires: the level above is seen with the flag.
    fresh.store (true, std::memory_order_release);
}

PluginProcessor::MeterMagnitudes PluginProcessor::meterMagnitudesOf (const juce::AudioBuffer<double>& buffer) noexcept
{
    // Each channel's squares are summed in the order of its samples, as the
    // framework's RMS sums them; both channels, and their peaks, in one pass.
    MeterMagnitudes m {};
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = juce::jmin (buffer.getNumChannels(), 2);

    if (numSamples <= 0 || buffer.hasBeenCleared() || numChannels == 0)
        return m;

    // Each sum and peak a local of its own, so that they stay in registers:
    // a pair of sums in an array is kept in memory, and every add then waits
    // on the store of the one before.
    double leftSum = 0.0, rightSum = 0.0, leftPeak = 0.0, rightPeak = 0.0;
    const auto* left = buffer.getReadPointer (0);

    if (numChannels == 2)
    {
        const auto* right = buffer.getReadPointer (1);

        for (int i = 0; i < numSamples; ++i)
        {
            leftSum += left[i] * left[i];
            rightSum += right[i] * right[i];
            leftPeak = std::max (leftPeak, std::abs (left[i]));
            rightPeak = std::max (rightPeak, std::abs (right[i]));
        }
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            leftSum += left[i] * left[i];
            leftPeak = std::max (leftPeak, std::abs (left[i]));
        }
    }

    m.peak[0] = leftPeak;
    m.rms[0] = std::sqrt (leftSum / numSamples);

    if (numChannels == 2)
    {
        m.peak[1] = rightPeak;
        m.rms[1] = std::sqrt (rightSum / numSamples);
    }

    return m;
}

template <typename Sample>
void PluginProcessor::copyMeasuring (const double* left, const double* right, Sample* toLeft, Sample* toRight,
                                     int numSamples, MeterMagnitudes& m) noexcept
{
    // The sums and peaks in the order meterMagnitudesOf takes them, so the
    // readings are the same to the bit; the copy costs no pass of its own.
    double leftSum = 0.0, rightSum = 0.0, leftPeak = 0.0, rightPeak = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto l = left[i];
        const auto r = right[i];
        toLeft[i] = static_cast<Sample> (l);
        toRight[i] = static_cast<Sample> (r);
        leftSum += l * l;
        rightSum += r * r;
        leftPeak = std::max (leftPeak, std::abs (l));
        rightPeak = std::max (rightPeak, std::abs (r));
    }

    if (numSamples <= 0)
    {
        m = {};
        return;
    }

    m.peak[0] = leftPeak;
    m.peak[1] = rightPeak;
    m.rms[0] = std::sqrt (leftSum / numSamples);
    m.rms[1] = std::sqrt (rightSum / numSamples);
}

template void PluginProcessor::copyMeasuring (const double*, const double*, double*, double*, int, MeterMagnitudes&) noexcept;
template void PluginProcessor::copyMeasuring (const double*, const double*, float*, float*, int, MeterMagnitudes&) noexcept;

void PluginProcessor::showMeterLevels (const MeterMagnitudes& input, const MeterMagnitudes& output, int mainChannels)
{
    // A mono preparation shows its one channel on both halves of a meter pair.
    const auto secondMeasured = preparedChannels.load (std::memory_order_relaxed) >= 2 ? 1 : 0;

    // The caller's main channels are those of the main bus the block has; the
    // bus itself is asked only when the block has none of them.
    const bool mainBusHasChannels = mainChannels > 0 || getMainBusNumInputChannels() > 0;

    // All eight levels in one call of the kernel.
    double magnitudes[8], levels[8];

    for (int side = 0; side < 2; ++side)
    {
        const auto& m = side == 0 ? input : output;
        magnitudes[4 * side] = m.peak[0];
        magnitudes[4 * side + 1] = m.peak[1];
        magnitudes[4 * side + 2] = m.rms[0];
        magnitudes[4 * side + 3] = m.rms[secondMeasured];
    }

    EngineKernels::active().decibels (magnitudes, levels, 8);

    for (int side = 0; side < 2; ++side)
    {
        auto& peaks = side == 0 ? inputPeakLevels : outputPeakLevels;
        const auto* l = levels + 4 * side;

        // A channel beyond the main bus reads the floor.
        peaks[0].pushReading (mainBusHasChannels ? (float) l[0] : meterFloor);

        if (mainChannels >= 2)
            peaks[1].pushReading ((float) l[1]);

        auto* rms = side == 0 ? inputRms : outputRms;
        addWindowedLevel ((float) l[2], rms[0], rmsWindows[2 * side], rmsFresh[2 * side]);
        addWindowedLevel ((float) l[3], rms[1], rmsWindows[2 * side + 1], rmsFresh[2 * side + 1]);
    }
}

void PluginProcessor::timerCallback (int timerID)
{
    switch (timerID)
    {
        case 0:
            extraState.modifiedWatchTick();
            break;

        case 9:
            publishGainReduction();
            break;

        default:
            break;
    }
}

void PluginProcessor::fallPeakLevels (int ticks) noexcept
{
    const auto steps = (int) (float) (processSpec.sampleRate * 0.1) * ticks;

    for (auto* levels : { &inputPeakLevels, &outputPeakLevels })
        for (auto& level : *levels)
            level.skip (steps);
}

void PluginProcessor::catchUpPeakFall() noexcept
{
    constexpr std::uint32_t tickMs = 50;

    // A whole fall takes 40 ticks; more than that changes nothing.
    constexpr std::uint32_t mostTicks = 1000;

    if (! peakFallRuns.load())
        return;

    const auto from = peakFallFromMs.load();
    const auto elapsed = platform::millisecondCounter() - from;

    if (elapsed < tickMs || elapsed > 0x7fffffffu)
        return;

    const auto ticks = elapsed / tickMs;
    peakFallFromMs.store (from + ticks * tickMs);
    fallPeakLevels ((int) std::min (ticks, mostTicks));
}

float PluginProcessor::gainReductionParameterValue (double reductionDb) noexcept
{
    // 0 dB of reduction reads 0 and 35 dB or more reads 1, on a 0.43 skew.
    return reductionDb > 0.0 ? (float) std::pow (juce::jmin (reductionDb, 35.0) / 35.0, 0.43) : 0.0f;
}

void PluginProcessor::publishGainReduction()
{
    auto reduction = subProcessor1.getGainReductionMean();

    if (overDriveMirror.get() > 0.0f)
        reduction += subProcessor2.getGainReductionMean();

    const auto value = gainReductionParameterValue (reduction);

    if (auto* parameter = apvts.getParameter (pGRMeter))
    {
        parameter->setValue (value);
        parameter->sendValueChangedMessageToListeners (value);
    }
}
