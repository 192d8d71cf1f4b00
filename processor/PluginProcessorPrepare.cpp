/*
 * Sets up every processing stage for the host's sample rate and block size, then replays each
 * stored parameter value through parameterChanged so the stages take up the current settings.
 * processSpec is filled first, and every stage and helper prepares from it. The helpers give the
 * dynamic equalisers, output limiter, hiss filters and hiss saturator their fixed settings. The
 * replay then sets the values that follow the parameters, bracketed by the latency hand-over and
 * by replayingParameters, so it counts as no edit. Under AAX, timer 9 starts at 50 ms at the end.
 */
#include "processor/PluginProcessor.h"

#include "platform/Clock.h"

#include <cmath>
#include <limits>

namespace
{
    // Writes the same value to both channel slots of a two-element atomic array.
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

    // A rate of zero, a negative rate or a NaN rate falls back to the rate held by
    // sampleRateContext. A positive finite rate, for example 48000, is used as is.
    const auto fs = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : sampleRateContext.sampleRate;

    processSpec.sampleRate = fs;
    // A block size of 0 or less becomes 1. A negative channel count becomes 0 and is published in
    // preparedChannels before the working buffers are sized.
    processSpec.maximumBlockSize = (juce::uint32) juce::jmax (1, samplesPerBlock);
    processSpec.numChannels = (juce::uint32) juce::jmax (0, getMainBusNumInputChannels());
    preparedChannels.store (processSpec.numChannels);
    prepareWorkingBuffers();

    subProcessor1.prepareToPlay (processSpec);
    subProcessor2.prepareToPlay (processSpec);
    bandDrifts.restart (platform::millisecondCounter());

    outputLowPass.prepare (processSpec);
    setBothChannels (outputLowPass.q, 0.707f);
    outputLowPass.updateCoefficients();
    setBothChannels (outputLowPass.frequency, 31100.0f);
    outputLowPass.updateCoefficients();

    outputSaturator->prepare (processSpec);
    outputSaturator->setSatMode (1);
    outputSaturator->setDCBlockerFc (20.0f);

    // The prepared saturator's volume starts afresh: the next block sets it.
    biasOfGains = std::numeric_limits<float>::quiet_NaN();

    dryWetMixer->prepare (processSpec);

    // Each input and output peak level is reset with four seconds' worth of samples, for example
    // 192000 at 48 kHz.
    for (auto* levels : { &inputPeakLevels, &outputPeakLevels })
        for (auto& level : *levels)
            level.reset ((int) std::floor (4.0 * fs));

    peakFallFromMs.store (platform::millisecondCounter());
    peakFallRuns.store (true);

    // Each RMS window is emptied and refilled with exactly rmsWindowLength zeros.
    rmsWindowLength = rmsWindowLengthFor (samplesPerBlock);

    for (auto& window : rmsWindows)
    {
        window.clear();
        window.insertMultiple (0, 0.0f, rmsWindowLength);
    }

    outputOversampler.prepareOS (processSpec);
    limiterOversampler.prepareOS (processSpec);

    prepareDynamicEqualisers();
    prepareOutputLimiter();

    // The gain-reduction smoother ramps over half a second (24000 samples at 48 kHz) and starts
    // from 0.
    outputGrSmoother.reset ((int) std::floor (0.5 * fs));
    outputGrSmoother.setCurrentAndTargetValue (0.0);

    outputClipper->prepare (fs);
    outputClipper->ceilingDb = 0.0;
    outputClipper->kneeDb = 1.0;

    prepareHissLayer();
    prepareHissSaturator();

    // The bias smoother ramps over 0.1 s (4410 samples at 44.1 kHz) and starts at the stored bias,
    // so preparing causes no bias ramp.
    biasSmoother.reset ((int) std::floor ((double) 0.1f * fs));
    biasSmoother.setCurrentAndTargetValue ((double) apvts.getRawParameterValue (pBiasSldr)->load());

    // Replaying the tree's own values is no edit of the preset. This thread
    // may tell the host the latency it leads to.
    replayingParameters.store (true);
    latencyHandOver.startPreparing();

    // Identifiers that the tree does not know are skipped. The others are replayed in the order
    // addToTree recorded them.
    for (const auto& id : parameterIds)
        if (auto* value = apvts.getRawParameterValue (id))
            parameterChanged (id, value->load());

    latencyHandOver.finishPreparing();
    replayingParameters.store (false);

    if (wrapperTypeName.equalsIgnoreCase ("AAX"))
        startTimer (9, 50);
}

// The low band gets no detector attack or release here, because refreshAttack sets both during the
// replay. Its gain direction is 0, while the high band's is 1.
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
    // The hiss band is cut from below at hissFrequency. The biquad falls back to 5 Hz when that
    // frequency is not positive.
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

// The followers of both limiter stages are zeroed before the stages are prepared and again after,
// so the limiter starts from a clear envelope. The 10 ms release stands only until the replay
// applies Limiter Rls.
void PluginProcessor::prepareOutputLimiter()
{
    const auto clearFollowers = [this] {
        for (auto* stage : { &outputLimiter->firstStage, &outputLimiter->secondStage })
            std::fill (stage->ballistics.envelope.begin(), stage->ballistics.envelope.end(), 0.0);
    };

    clearFollowers();
    outputLimiter->thresholdDb = (double) limiterThrMirror.get();
    outputLimiter->update();
    outputLimiter->releaseMs = 10.0;
    outputLimiter->update();
    outputLimiter->firstStage.prepare (processSpec);
    outputLimiter->secondStage.prepare (processSpec);
    outputLimiter->update();
    clearFollowers();
}

// The saturator's volume is set from hissVolume, then set again after the mode picks the final
// volume and hissLevelDb.
void PluginProcessor::prepareHissSaturator()
{
    hissSaturator->prepare (processSpec);
    hissSaturator->setSatMode (1);
    hissSaturator->setRoughSines (true);
    hissSaturator->setVolume ((float) hissVolume);

    // Only mode 4 is in use; the others are kept for the layer's other voicings.
    auto volume = hissVolume;

    // hissMode is truncated to an int. Modes 1 and 2 silence the saturator, and mode 3 divides the
    // volume by 1.618. Any mode outside 1 to 5 leaves hissLevelDb as it was and the volume at
    // hissVolume.
    switch ((int) hissMode)
    {
        case 1:
            hissLevelDb = (double) -90.2f;
            volume = 0.0;
            break;
        case 2:
            hissLevelDb = (double) -80.3f;
            volume = 0.0;
            break;
        case 3:
            hissLevelDb = (double) -89.9f;
            volume = hissVolume / 1.618;
            break;
        case 4:
            hissLevelDb = (double) -91.9f;
            break;
        case 5:
            hissLevelDb = (double) -88.5f;
            break;
        default:
            break;
    }

    hissSaturator->setVolume ((float) volume);
}

void PluginProcessor::releaseResources() {}
