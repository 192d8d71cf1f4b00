#include "processor/PluginProcessor.h"

#include <cmath>

void PluginProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // A host that reports no usable rate or block size gets a processor that is
    // prepared for the last usable rate and for blocks of at least one sample,
    // so that no stage divides by zero or fills its state with NaNs.
    const bool usableRate = std::isfinite (sampleRate) && sampleRate > 0.0;
    const auto fs = usableRate ? sampleRate : lastUsableSampleRate;
    lastUsableSampleRate = fs;

    processSpec.sampleRate = fs;
    processSpec.maximumBlockSize = (juce::uint32) juce::jmax (1, samplesPerBlock);
    processSpec.numChannels = (juce::uint32) juce::jmax (0, getMainBusNumInputChannels());

    for (auto* levels : { &inputPeakLevels, &outputPeakLevels })
        for (auto& level : *levels)
            level.reset ((int) std::floor (4.0 * fs));

    startTimer (5, 50);

    rmsWindowLength = rmsWindowLengthFor (samplesPerBlock);

    for (auto& window : rmsWindows)
    {
        window.clear();
        window.insertMultiple (0, 0.0f, rmsWindowLength);
    }

    startTimer (8, 50);

    outputGrSmoother.reset ((int) std::floor (0.5 * fs));
    outputGrSmoother.setCurrentAndTargetValue (0.0);

    biasSmoother.reset ((int) std::floor ((double) 0.1f * fs));
    biasSmoother.setCurrentAndTargetValue ((double) apvts.getRawParameterValue (pBiasSldr)->load());

    for (const auto& id : parameterIds)
        if (auto* value = apvts.getRawParameterValue (id))
            parameterChanged (id, value->load());

    if (wrapperTypeName.equalsIgnoreCase ("AAX"))
        startTimer (9, 50);
}

void PluginProcessor::releaseResources() {}
