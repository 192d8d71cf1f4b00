/*
 * Sets up one processing section: the constructor makes its stages, prepareToPlay gives each one a
 * fixed setting for the new spec, and parameterChanged keeps the parameter values and passes them
 * on. Every stage that takes the shared stk context gets the one passed to the constructor.
 * prepareToPlay sizes the working buffers for the largest block and clears the detector-sharing
 * pointers. parameterChanged first stores the value in paramValues, then pushes it to the stage it
 * drives. OsSw and OsType also recompute the section's share of the latency.
 */
#include "processor/SubProcessor.h"

#include "processor/Globals.h"

#include "dsp/WrittenWhole.h"

#include <cmath>

namespace
{
    std::unique_ptr<MSIIR> makeFilter (MSIIR::FilterType type)
    {
        return std::make_unique<MSIIR> (type, 0);
    }

    // Sets both entries of the filter, then recomputes the coefficients, so each of these helpers
    // costs one recomputation.
    void setFrequency (MSIIR& filter, float hz)
    {
        filter.frequency[0] = filter.frequency[1] = hz;
        filter.updateCoefficients();
    }

    void setQ (MSIIR& filter, float q)
    {
        filter.q[0] = filter.q[1] = q;
        filter.updateCoefficients();
    }

    void setGain (MSIIR& filter, float linearGain)
    {
        filter.gain[0] = filter.gain[1] = linearGain;
        filter.updateCoefficients();
    }

    // Drops the meter to its -50 floor at once, with the given ramp length in samples for later
    // glides.
    void resetMeter (juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear>& meter, int rampSteps)
    {
        meter.reset (rampSteps);
        meter.setCurrentAndTargetValue (-50.0);
    }
}

// Members are built in the order the header declares them. detectorFilterList, declared after the
// filters, reads their pointers once they exist, so the filters must be made here and not replaced
// later.
SubProcessor::SubProcessor (stk::Stk& sharedContext, juce::String sectionName)
    : compressor (std::make_unique<MCompressor<double>> (sectionName)),
      dynamicsLimiter (std::make_unique<MLimiter<double>>()),
      outputSoul (sharedContext),
      context (sharedContext),
      diffClipLower (std::make_unique<R_752> (sharedContext)),
      diffClipUpper (std::make_unique<R_752> (sharedContext)),
      diffStageLower (std::make_unique<R_752> (sharedContext)),
      diffStageUpper (std::make_unique<R_752> (sharedContext)),
      scHighPass (makeFilter (MSIIR::highPass)),
      scBand666 (makeFilter (MSIIR::bandPass)),
      scBand2530 (makeFilter (MSIIR::bandPass)),
      scHighShelf700 (makeFilter (MSIIR::highShelf)),
      scLowShelf9000 (makeFilter (MSIIR::lowShelf)),
      scHighShelf45 (makeFilter (MSIIR::highShelf)),
      scPeak45 (makeFilter (MSIIR::peak)),
      driftPeak800 (makeFilter (MSIIR::peak)),
      driftPeak2520 (makeFilter (MSIIR::peak)),
      inputSoul (sharedContext),
      inputSaturator (std::make_unique<R_752> (sharedContext)),
      oversampler (std::make_unique<M_OS>())
{
    // Default-constructed std::atomic elements need not start at zero, so every entry gets a value
    // before any reader can load it.
    for (auto& value : paramValues)
        value.store (0.0f);

    // The oversampler switch starts on and Link starts at 4; the others stay 0 until
    // parameterChanged stores a value.
    paramValues[OsSw].store (1.0f);
    paramValues[Link].store (4.0f);

    name = sectionName;
}

SubProcessor::~SubProcessor() = default;

//==============================================================================
void SubProcessor::prepareToPlay (juce::dsp::ProcessSpec newSpec)
{
    spec = newSpec;
    // Published for readers on other threads, while channelCount is for this section's own use.
    preparedChannels.store (spec.numChannels);
    channelCount = (int) spec.numChannels;
    const auto sampleRate = spec.sampleRate;

    inputSoul.prepare (spec, 0.0f);
    inputSoul.stageSaturator->setVolume (0.023f);
    inputSoul.clipSaturator->setVolume (0.023f);

    inputSaturator->prepare (spec);
    inputSaturator->setSatMode (1);
    inputSaturator->setVolume (0.043750003f);
    inputSaturator->setDCBlockerFc (11.0f);

    scHighPass->prepare (spec, 0);
    setFrequency (*scHighPass, 19.0f);

    compressor->prepare (spec);

    // The ramp lengths are a number of samples: at 48000 Hz, 0.5 × 48000 gives 24000 steps for
    // left and right, and 0.4 × 48000 gives 19200 steps for the mean.
    resetMeter (grMeterLeft, (int) std::floor (0.5 * sampleRate));
    resetMeter (grMeterRight, (int) std::floor (0.5 * sampleRate));
    resetMeter (grMeterMean, (int) std::floor (0.4 * sampleRate));
    grMeterLeftValue.store (-50.0);
    grMeterRightValue.store (-50.0);
    grMeterMeanValue.store (-50.0);

    outputSoul.prepare (spec, 0.0f);
    outputSoul.stageSaturator->setVolume (0.023f);
    outputSoul.clipSaturator->setVolume (0.023f);

    for (auto* saturator : { diffClipLower.get(), diffClipUpper.get(), diffStageLower.get(), diffStageUpper.get() })
        saturator->prepare (spec);

    diffClipLower->setSatMode (0);
    diffClipUpper->setSatMode (0);
    diffStageLower->setSatMode (1);
    diffStageUpper->setSatMode (1);

    for (auto* saturator : { diffClipLower.get(), diffClipUpper.get(), diffStageLower.get(), diffStageUpper.get() })
    {
        saturator->setDCBlockerFc (diffCutoffHz);
        saturator->setVolume (0.0f);
    }

    // 10 to the power -0.002375 is about 0.99455.
    diffGain = std::pow (10.0f, -0.002375f);
    diffClipLower->setVolume (0.023f);
    diffStageLower->setVolume (0.023f);
    diffClipUpper->setVolume (0.02718f);
    diffStageUpper->setVolume (0.02718f);

    for (auto* filter : { scBand666.get(), scBand2530.get(), scHighShelf700.get(), scHighShelf45.get(),
                          scLowShelf9000.get(), scPeak45.get(), driftPeak800.get(), driftPeak2520.get() })
        filter->prepare (spec, 0);

    setFrequency (*scBand666, 666.0f);
    setQ (*scBand666, 1.0f);
    setFrequency (*scBand2530, 2530.0f);
    setQ (*scBand2530, 1.0f);
    setFrequency (*driftPeak800, 800.0f);
    setQ (*driftPeak800, 1.0f);
    setFrequency (*driftPeak2520, 2520.0f);
    setQ (*driftPeak2520, 1.0f);
    setFrequency (*scHighShelf700, 700.0f);
    setQ (*scHighShelf700, 1.0f);
    setFrequency (*scHighShelf45, 45.0f);
    // The helper takes a linear gain, so the exponent is turned into one: 10 to the power 0.0015
    // is about 1.0035, and 10 to the power 0.2315 is about 1.70.
    setGain (*scHighShelf45, (float) std::pow (10.0, 0.0015));
    setFrequency (*scLowShelf9000, 9000.0f);
    setGain (*scLowShelf9000, (float) std::pow (10.0, 0.2315));
    setFrequency (*scPeak45, 45.0f);
    setGain (*scPeak45, std::pow (10.0f, 0.002f));

    dynamicsLimiter->firstStage.prepare (spec);
    dynamicsLimiter->secondStage.prepare (spec);
    dynamicsLimiter->update();
    // Published right away, so readers see the fresh limiter's reduction even before the first
    // block.
    dynamicsReductionDb.store (dynamicsLimiter->getGainReductionDb(), std::memory_order_relaxed);

    txtrBand.type = 5;
    txhpBand.type = 1;
    txtrBand.prepare (spec);
    txhpBand.prepare (spec);

    // The bands draw here at once; the processor draws again every
    // driftIntervalMs while it processes blocks.

    txhpBand.setCutoffFrequency (22.99f);
    // Each timerCallback below draws with the settings made just before it, so the order of
    // settings and draws decides what the bands start with.
    txhpBand.setResonance (0.575f);
    txhpBand.driftAmount = 0.1f;
    txhpBand.timerCallback (txhpBand.timerId);
    txhpBand.driftIntervalMs = 60.0;
    txhpBand.timerCallback (txhpBand.timerId);

    txtrBand.setCutoffFrequency (18.0);
    txtrBand.setResonance (1.41f);
    txtrBand.baseGain = 1.377f;
    txtrBand.timerCallback (txtrBand.timerId);
    txtrBand.setCutoffFrequency (txtrBand.cutoffHz);
    txtrBand.driftAmount = 1.6f;
    txtrBand.timerCallback (txtrBand.timerId);
    txtrBand.driftIntervalMs = 30.0;
    txtrBand.timerCallback (txtrBand.timerId);

    oversampler->prepareOS (spec);

    // Working copies for the largest block, so that processing never allocates.
    const auto channels = juce::jmax (2, (int) spec.numChannels);
    const auto samples = (int) spec.maximumBlockSize;

    // Channels are at least 2 even for a mono spec. setSize drops the old content, clears the new
    // space and reallocates to the exact size.
    for (auto* buffer : { &detectorBuffer, &bandBuffer666, &bandBuffer2530, &blockGains })
    {
        buffer->setSize (channels, samples, false, true, false);
        writeWhole (*buffer);
    }

    gainLevels.setSize (channels, samples, false, true, false);
    // One channel holds twice the block: a 512-sample block takes 1024 samples, room for two
    // channels side by side.
    traceLevels.setSize (1, 2 * samples, false, true, false);
    traceDecibels.setSize (1, 2 * samples, false, true, false);

    writeWhole (gainLevels);
    writeWhole (traceLevels);
    writeWhole (traceDecibels);
    // Clears the sharing state, so that no pointer to a section or owed filter state survives
    // preparation.
    tracedSideChain = nullptr;
    borrowedLastBlock = false;
    detectorStatesOwedBy = nullptr;
}

//==============================================================================
void SubProcessor::parameterChanged (SubProcessorParams which, float value)
{
    const auto index = (int) which;

    // Ignores out-of-range indices and index 11, the retired entry, so paramValues is never read
    // past its 18 entries.
    if (index < 0 || index >= numParams || index == 11)
        return;

    // Stored before the switch, because applySideChainHighPass and applyLatencyRule read the
    // values back through stored and isOn.
    paramValues[(size_t) index].exchange (value);

    switch (which)
    {
        case ScHpfFeel:
            // The feel switch only picks which table is used, so the stored ScHpf position is
            // applied again through it.
            applySideChainHighPass (stored (ScHpf));
            break;
        case Threshold:
            compressor->setThreshold (value);
            break;
        case Attack:
            compressor->setAttack (value);
            break;
        case Release:
            compressor->setRelease (value);
            break;
        case Knee:
            // The value is truncated to an index into kneePointsArray, so 2.7 picks entry 2.
            compressor->setKnee (Globals::kneePointsArray[(int) value]);
            break;

        case Dynamics:
            dynamicsLimiter->thresholdDb = value;
            dynamicsLimiter->update();
            break;

        case ScHpf:
            applySideChainHighPass (value);
            break;

        case OsSw:
            // Any value that truncates to 0 turns the oversampler off, so 0.4 counts as off.
            oversampler->enabled = ((int) value != 0);
            oversampler->updateOS();
            applyLatencyRule();
            break;

        case OsType:
            oversampler->mode = (int) value;
            oversampler->updateOS();
            applyLatencyRule();
            break;

        case Psi:
            // The formula comes to value × 15.3 + 100: a value of 0 gives 100, and a value of 10
            // gives 253.
            compressor->ballistics.setTauFactor ((float) ((double) value * 1.7 / 10.0 * 900.0 / 10.0 + 100.0));
            break;

        // These are only stored; the code that uses them reads them from paramValues.
        case ScSw:
        case RatioFeel:
        case LookAhead:
        case Ratio:
        case Link:
        case SoulSw:
        case SubSw:
        default:
            break;
    }
}

void SubProcessor::applySideChainHighPass (float position)
{
    float hz = 0.0f;

    // Only sections 0 and 1 read a table; any other index keeps hz at 0 and falls through to 5 Hz.
    if (sectionIndex == 0 || sectionIndex == 1)
        hz = (isOn (ScHpfFeel) ? Globals::sideChainHpfFeelPointsArray
                               : Globals::sideChainHpfPointsArray)[(int) position];

    // Written as not-greater-than-zero, so a NaN from a table also falls back to 5 Hz.
    if (! (hz > 0.0f))
        hz = 5.0f;

    setFrequency (*scHighPass, hz);
}

void SubProcessor::applyLatencyRule()
{
    // Two threads may apply it at once: the one whose reading went stale
    // before it wrote applies it again, so the last write matches the settings.
    for (;;)
    {
        const auto inPath = isOn (OsSw) && isOn (SoulSw);
        const auto oversamplerLatency = oversampler->latency.load();

        latencySamples.store (inPath ? (float) oversamplerLatency : 0.0f);

        // Reads both inputs again after the store; if either changed in between, the loop stores
        // once more.
        if ((isOn (OsSw) && isOn (SoulSw)) == inPath && oversampler->latency.load() == oversamplerLatency)
            return;
    }
}
