#include "processor/PluginProcessor.h"
#include "presets/PresetFormat.h"

#include "platform/Clock.h"
#include "presets/PresetFormat.h"

#include <algorithm>
#include <cmath>

namespace
{
    float levelInDecibels (double magnitude) noexcept
    {
        if (magnitude > 0.0)
            return (float) juce::jmax (20.0 * std::log10 (magnitude), -100.0);

        return -100.0f;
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

    const auto length = rmsWindowLength;

    if (length <= 0)
        return;

    for (int i = 0; i + 1 < length; ++i)
        window.set (i, window[i + 1]);

    window.set (length - 1, x);

    auto sum = 0.0f;

    for (int i = 0; i < length; ++i)
        sum += window[i];

    // The mean of block levels in dB, not the level of the blocks' samples.
    const auto mean = (double) (sum / (float) length);
    auto previous = level.load();

    while (mean > previous && ! level.compare_exchange_weak (previous, mean))
    {
    }

    fresh.store (true);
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
