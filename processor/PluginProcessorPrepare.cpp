#include "processor/PluginProcessor.h"

#include <cmath>

namespace
{
    void setBothChannels (std::atomic<float> (&values)[2], float value) noexcept
    {
        values[0] = value;
        values[1] = value;
    }
}

void PluginProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // A host that reports no usable rate or block size gets a processor that is
    // prepared for the last usable rate and for blocks of at least one sample,
    // so that no stage divides by zero or fills its state with NaNs.
    if (std::isfinite (sampleRate))
        sampleRateContext.setSampleRate (sampleRate);

    const auto fs = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : sampleRateContext.sampleRate;

    processSpec.sampleRate = fs;
    processSpec.maximumBlockSize = (juce::uint32) juce::jmax (1, samplesPerBlock);
    processSpec.numChannels = (juce::uint32) juce::jmax (0, getMainBusNumInputChannels());

    outputLowPass.prepare (processSpec);
    setBothChannels (outputLowPass.q, 0.707f);
    outputLowPass.updateCoefficients();
    setBothChannels (outputLowPass.frequency, 31100.0f);
    outputLowPass.updateCoefficients();

    dryWetMixer->prepare (processSpec);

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

    prepareDynamicEqualisers();

    outputGrSmoother.reset ((int) std::floor (0.5 * fs));
    outputGrSmoother.setCurrentAndTargetValue (0.0);

    outputClipper->prepare (fs);
    outputClipper->ceilingDb = 0.0;
    outputClipper->kneeDb = 1.0;

    prepareHissLayer();

    biasSmoother.reset ((int) std::floor ((double) 0.1f * fs));
    biasSmoother.setCurrentAndTargetValue ((double) apvts.getRawParameterValue (pBiasSldr)->load());

    for (const auto& id : parameterIds)
        if (auto* value = apvts.getRawParameterValue (id))
            parameterChanged (id, value->load());

    if (wrapperTypeName.equalsIgnoreCase ("AAX"))
        startTimer (9, 50);
}

void PluginProcessor::prepareDynamicEqualisers()
{
    // The entries that follow the parameters are set by the replay.
    lowDynamicEq.prepare (processSpec);

    for (const auto& [entry, value] : { std::pair { R33::peakOn, 1.0f },
                                        { R33::peakFrequency, 130.155f },
                                        { R33::peakQ, 1.0f },
                                        { R33::peakGainDb, 0.0f },
                                        { R33::gainDirection, 0.0f },
                                        { R33::detectorKnee, 0.0f },
                                        { R33::detectorHighPass, 60.0f },
                                        { R33::detectorLowPass, 320.31f },
                                        { R33::listen, 0.0f } })
        lowDynamicEq.parameterChanged (entry, value);

    highDynamicEq.prepare (processSpec);

    for (const auto& [entry, value] : { std::pair { R33::peakOn, 1.0f },
                                        { R33::peakFrequency, 6012.7f },
                                        { R33::peakQ, 10.0f },
                                        { R33::peakGainDb, 0.0f },
                                        { R33::gainDirection, 1.0f },
                                        { R33::detectorAttack, 24.1f },
                                        { R33::detectorRelease, 5.3f },
                                        { R33::detectorKnee, 0.0f },
                                        { R33::detectorHighPass, 60.0f },
                                        { R33::detectorLowPass, 20000.0f },
                                        { R33::listen, 0.0f } })
        highDynamicEq.parameterChanged (entry, value);
}

void PluginProcessor::prepareHissLayer()
{
    hissSvf->prepare (processSpec);
    hissSvf->setType (juce::dsp::StateVariableTPTFilterType::highpass);
    hissSvf->setCutoffFrequency (hissFrequency);

    hissFilter->prepare (processSpec);
    setBothChannels (hissFilter->q, 0.707f);
    hissFilter->updateCoefficients();
    setBothChannels (hissFilter->gain, 1.0f);
    hissFilter->updateCoefficients();
    setBothChannels (hissFilter->frequency, hissFrequency > 0.0 ? (float) hissFrequency : 5.0f);
    hissFilter->updateCoefficients();
}

void PluginProcessor::releaseResources() {}
