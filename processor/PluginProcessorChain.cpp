#include "processor/PluginProcessor.h"

#include "platform/Clock.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace
{
    bool isOn (const juce::Atomic<float>& mirror) noexcept
    {
        return mirror.get() != 0.0f;
    }

    constexpr double zero = 0.0;

    // Runs a stage that is in the path, first resetting it if the last block
    // left it out.
    template <typename Stage, typename Run>
    void runInPath (Stage& stage, bool& wasInPath, bool inPath, Run&& run)
    {
        if (inPath && ! wasInPath)
            stage.reset();

        wasInPath = inPath;

        if (inPath)
            run();
    }

    // A block of a new length or channel count is rare: the resize is kept out
    // of line, and the check every block makes stays short.
    [[gnu::noinline]] void resize (juce::AudioBuffer<double>& buffer, int numChannels, int numSamples) noexcept
    {
        buffer.setSize (numChannels, numSamples, false, false, true);
    }

    void sizeTo (juce::AudioBuffer<double>& buffer, int numChannels, int numSamples) noexcept
    {
        if (buffer.getNumChannels() != numChannels || buffer.getNumSamples() != numSamples) [[unlikely]]
            resize (buffer, numChannels, numSamples);
    }

    // What makeCopyOf (source, true) does, through the short size check.
    [[gnu::noinline]] void copyBlock (juce::AudioBuffer<double>& dest, const juce::AudioBuffer<double>& source) noexcept
    {
        const auto numChannels = source.getNumChannels();
        const auto numSamples = source.getNumSamples();
        sizeTo (dest, numChannels, numSamples);

        if (source.hasBeenCleared()) [[unlikely]]
        {
            dest.clear();
            return;
        }

        for (int channel = 0; channel < numChannels; ++channel)
            std::memcpy (dest.getWritePointer (channel), source.getReadPointer (channel), sizeof (double) * (size_t) numSamples);
    }

    [[gnu::cold, gnu::noinline]] void addCrosswiseApart (juce::AudioBuffer<double>& layer, juce::AudioBuffer<double>& main,
                                                         double gain, int numSamples)
    {
        layer.applyGain (gain);
        main.addFrom (1, 0, layer, 0, 0, numSamples);
        main.addFrom (0, 0, layer, 1, 0, numSamples);
    }

    // Copies n samples of the given block channels into every channel of dest.
    void copyChannels (juce::AudioBuffer<double>& dest, const juce::AudioBuffer<double>& source,
                       int firstSourceChannel, int numChannels, int numSamples)
    {
        dest.setSize (numChannels, numSamples, false, false, true);

        for (int channel = 0; channel < numChannels; ++channel)
            dest.copyFrom (channel, 0, source, firstSourceChannel + channel, 0, numSamples);
    }
}

//==============================================================================
void PluginProcessor::processBlockInDouble (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&,
                                            juce::AudioBuffer<float>* narrowOutput)
{
    const auto numSamples = buffer.getNumSamples();
    const auto mainChannels = juce::jmin (getMainBusNumInputChannels(), buffer.getNumChannels());

    // One reading of the clock times every drift of the block. It is taken
    // first: the clock waits for all work in flight before it reads, and here
    // little of the block's is.
    const auto nowMs = platform::millisecondCounter();

    replaceNonFiniteSamples (buffer, sideChainHeard ? buffer.getNumChannels() : mainChannels, numSamples);

    updateBias (numSamples);

    // The dry signal is the block's own main channels, which are written only
    // at the end, once the mix has read them.
    const bool blockClear = buffer.hasBeenCleared();
    auto& dry = dryView;
    dry.setDataToReferTo (buffer.getArrayOfWritePointers(), mainChannels, numSamples);

    if (blockClear)
        dry.clear();

    // Without a side-chain the detectors hear the dry signal; they can read it
    // where it is unless its alignment lines delay it before they run.
    const bool dryLinesIdle = alignmentLinesIdle (AlignmentPath::dry);
    auto& detectorInput = fillSideChainBuffer (buffer, dry, dryLinesIdle, numSamples);

    // The bypass copy is heard only while bypassed, and otherwise kept only
    // to run its alignment lines, which run only with oversampling or the
    // look-ahead. Without either it is left silent: a line that comes into the
    // path in the meantime starts from silence, as a reset line does anyway.
    const bool bypassed = isOn (bypassMirror);

    if (bypassed || isOn (osMirror) || isOn (lookAheadMirror)) [[unlikely]]
    {
        copyBlock (bypassBuffer, dry);
    }
    else
    {
        sizeTo (bypassBuffer, mainChannels, numSamples);
        bypassBuffer.clear();
    }

    if (! alignmentLinesIdle (AlignmentPath::bypass)) [[unlikely]]
        runAlignmentLines (bypassBuffer, AlignmentPath::bypass);

    // The input meters show the block as it came in; their levels are taken
    // with the output's below, their magnitudes in the pass that copies a
    // stereo block into the main buffer.
    MeterMagnitudes inputMagnitudes;

    if (dry.getNumChannels() == 2 && ! dry.hasBeenCleared()) [[likely]]
    {
        sizeTo (mainBuffer, 2, numSamples);
        copyMeasuring (dry.getReadPointer (0), dry.getReadPointer (1), mainBuffer.getWritePointer (0),
                       mainBuffer.getWritePointer (1), numSamples, inputMagnitudes);
    }
    else
    {
        inputMagnitudes = meterMagnitudesOf (dry);
        copyBlock (mainBuffer, dry);
    }

    if (trimEnabled != 0)
        txInGain->process (mainBuffer);

    // Each equaliser's detectors hear the signal as it reaches that
    // equaliser; what they find shapes only the next block, so the four
    // followers can step side by side once both have filtered this one.
    const bool listening = highDynamicEq.listens() || lowDynamicEq.listens();

    if (listening || ! R33::beginInSeries (highDynamicEq, lowDynamicEq, mainBuffer)) [[unlikely]]
        runEqualisersApart (listening);

    if (! listening) [[likely]]
    {
        R33::detectTogether ({ &highDynamicEq, &lowDynamicEq });
        highDynamicEq.endBlock (mainBuffer);
        lowDynamicEq.endBlock (mainBuffer);
    }

    // From here the dry copy lags the input by as much as the processed signal.
    if (! dryLinesIdle)
        runAlignmentLines (dry, AlignmentPath::dry);

    bandDrifts.advanceTo (nowMs);
    subProcessor1.driftSource.holdTime (nowMs);
    subProcessor2.driftSource.holdTime (nowMs);
    subProcessor2.lookAtDetectorOf (subProcessor1);
    subProcessor1.process (mainBuffer, detectorInput);

    // The second section always runs, so that its states are warm when
    // OverDrive brings its result in.
    const auto overDrive = overDriveInPath();
    copyBlock (sectionTwoBuffer, mainBuffer);
    subProcessor2.process (sectionTwoBuffer, detectorInput, overDrive);

    if (overDrive) [[unlikely]]
        copyBlock (mainBuffer, sectionTwoBuffer);

    biasBoostGain->process (mainBuffer);

    const bool oversampled = isOn (osMirror);

    runInPath (outputOversampler, outputOversamplerInPath, oversampled, [this] {
        outputOversampler.process (mainBuffer, [this] (juce::dsp::AudioBlock<double>& block) { processOutGain (block); });
    });

    if (! oversampled)
        outputSaturator->renderChannels (mainBuffer.getArrayOfWritePointers(), mainBuffer.getNumChannels(), numSamples);

    biasCutGain->process (mainBuffer);
    makeupGain->process (mainBuffer);

    if (processSpec.sampleRate > 48000.0)
        outputLowPass.process (mainBuffer);

    runOutputStage (numSamples);

    if (isOn (hissMirror))
        addHissLayer (numSamples);

    // From here the main buffer holds the output.
    dryWetMixer->mix (dry, mainBuffer);

    if (trimEnabled != 0)
        outGain->process (mainBuffer);

    if (isOn (phaseMirror))
        mainBuffer.applyGain (-1.0);

    MeterMagnitudes outputMagnitudes;

    if (! bypassed && narrowOutput != nullptr && mainChannels == 2 && mainBuffer.getNumChannels() == 2
        && ! mainBuffer.hasBeenCleared()) [[likely]]
    {
        // A stereo output narrowed into the host's buffer is measured in the
        // same pass; the host's other channels are silent.
        auto& output = *narrowOutput;
        copyMeasuring (mainBuffer.getReadPointer (0), mainBuffer.getReadPointer (1), output.getWritePointer (0),
                       output.getWritePointer (1), numSamples, outputMagnitudes);

        for (int channel = 2; channel < output.getNumChannels(); ++channel)
            std::fill_n (output.getWritePointer (channel), numSamples, 0.0f);
    }
    else
    {
        outputMagnitudes = writeOutputApart (buffer, narrowOutput, bypassed, mainChannels, numSamples);
    }

    // Last, so that the host's samples need not wait on the levels' logarithms.
    showMeterLevels (inputMagnitudes, outputMagnitudes, mainChannels);
}

void PluginProcessor::runEqualisersApart (bool listening)
{
    if (listening)
    {
        copyBlock (equaliserSideChainBuffer, mainBuffer);
        highDynamicEq.process (mainBuffer, equaliserSideChainBuffer);
        copyBlock (equaliserSideChainBuffer, mainBuffer);
        lowDynamicEq.process (mainBuffer, equaliserSideChainBuffer);
        return;
    }

    copyBlock (equaliserSideChainBuffer, mainBuffer);
    highDynamicEq.beginBlock (mainBuffer, equaliserSideChainBuffer);
    copyBlock (equaliserSideChainBuffer, mainBuffer);
    lowDynamicEq.beginBlock (mainBuffer, equaliserSideChainBuffer);
}

PluginProcessor::MeterMagnitudes PluginProcessor::writeOutputApart (juce::AudioBuffer<double>& block,
                                                                    juce::AudioBuffer<float>* narrowOutput, bool bypassed,
                                                                    int mainChannels, int numSamples)
{
    const auto magnitudes = meterMagnitudesOf (mainBuffer);

    if (bypassed)
    {
        outputClipper->gainReductionDb.setTargetValue (0.0);
        copyBlock (mainBuffer, bypassBuffer);
    }

    if (narrowOutput != nullptr)
        writeOutput (*narrowOutput, mainChannels, numSamples);
    else
        writeOutput (block, mainChannels, numSamples);

    return magnitudes;
}

template <typename Sample>
void PluginProcessor::writeOutput (juce::AudioBuffer<Sample>& output, int mainChannels, int numSamples) noexcept
{
    if constexpr (std::is_same_v<Sample, double>)
    {
        // Only the channels the output does not fill are cleared first; the
        // buffer is marked clear as before where the output is.
        if (mainChannels <= 0 || mainBuffer.hasBeenCleared())
        {
            output.clear();
        }
        else
        {
            for (int channel = mainChannels; channel < output.getNumChannels(); ++channel)
                output.clear (channel, 0, numSamples);
        }

        for (int channel = 0; channel < mainChannels; ++channel)
            output.copyFrom (channel, 0, mainBuffer, channel, 0, numSamples);
    }
    else
    {
        // The host's own buffer: every channel written, the output's narrowed
        // from the main buffer, the others silent.
        const bool silent = mainChannels <= 0 || mainBuffer.hasBeenCleared();

        for (int channel = 0; channel < output.getNumChannels(); ++channel)
        {
            auto* out = output.getWritePointer (channel);

            if (silent || channel >= mainChannels)
            {
                juce::FloatVectorOperations::clear (out, numSamples);
                continue;
            }

            const auto* in = mainBuffer.getReadPointer (channel);

            for (int i = 0; i < numSamples; ++i)
                out[i] = static_cast<float> (in[i]);
        }
    }
}

//==============================================================================
inline void PluginProcessor::updateBias (int numSamples)
{
    // Nearly every block the Bias holds still where the gains were last set
    // for it: then nothing below would change anything.
    if (biasSmoother.isSettled())
    {
        const auto held = biasSmoother.getCurrentValue();
        const auto bias = (float) held;

        if ((biasEnabled != 0 || std::memcmp (&held, &zero, sizeof held) == 0)
            && std::memcmp (&bias, &biasOfGains, sizeof bias) == 0) [[likely]]
            return;
    }

    moveBias (numSamples);
}

void PluginProcessor::moveBias (int numSamples)
{
    biasSmoother.skip (numSamples);

    if (biasEnabled == 0)
        biasSmoother.setCurrentAndTargetValue (0.0);

    const auto bias = (float) biasSmoother.getCurrentValue();

    // Nothing else sets these targets nor the saturator's volume: they are
    // worked out only when the Bias moved (or the saturator was prepared).
    if (std::memcmp (&bias, &biasOfGains, sizeof bias) != 0)
    {
        biasBoostGain->targetGain.exchange (juce::Decibels::decibelsToGain ((double) bias));
        biasCutGain->targetGain.exchange (juce::Decibels::decibelsToGain (-(double) bias));

        // The saturation amount follows the size of the Bias, not its direction.
        outputSaturator->setVolume (0.0233333f + 0.5766667f * std::abs (bias) / 18.0f);
        biasOfGains = bias;
    }
}

inline juce::AudioBuffer<double>& PluginProcessor::fillSideChainBuffer (const juce::AudioBuffer<double>& buffer,
                                                                        juce::AudioBuffer<double>& dry,
                                                                        bool dryStaysAsItIs, int numSamples)
{
    // The usual block, without a side-chain, hands the dry signal on as it is
    // without a call.
    if (! sideChainHeard && dryStaysAsItIs) [[likely]]
        return dry;

    return fillSideChainCopy (buffer, dry, dryStaysAsItIs, numSamples);
}

juce::AudioBuffer<double>& PluginProcessor::fillSideChainCopy (const juce::AudioBuffer<double>& buffer,
                                                               juce::AudioBuffer<double>& dry, bool dryStaysAsItIs,
                                                               int numSamples)
{
    const auto mainChannels = dry.getNumChannels();

    // The buses are asked only when the side-chain is switched on.
    const auto sideChainChannels = ! sideChainHeard ? 0 : getBusCount (true) > 1 ? getChannelCountOfBus (true, 1)
                                                                                 : 0;
    const auto available = juce::jmin (sideChainChannels, buffer.getNumChannels() - mainChannels);

    if (available <= 0)
    {
        if (dryStaysAsItIs)
            return dry;

        sidechainBuffer.makeCopyOf (dry, true);
        return sidechainBuffer;
    }

    if (sideChainChannels > mainChannels && available >= mainChannels)
    {
        copyChannels (sidechainBuffer, buffer, mainChannels, mainChannels, numSamples);
        return sidechainBuffer;
    }

    // A single detector channel feeds every detector of a multi-channel input.
    const auto detectorChannels = juce::jmax (1, mainChannels);
    sidechainBuffer.setSize (detectorChannels, numSamples, false, false, true);

    for (int channel = 0; channel < detectorChannels; ++channel)
        sidechainBuffer.copyFrom (channel, 0, buffer, mainChannels, 0, numSamples);

    return sidechainBuffer;
}

bool PluginProcessor::alignmentLinesIdle (AlignmentPath path) const noexcept
{
    // Every line needs oversampling or the look-ahead; without either, and
    // with none left to leave the path, there is nothing to run or reset.
    // The path's flags are taken a byte at a time: gathered into one word,
    // they went through the stack, and the word's load waited on their stores.
    const auto& inPath = path == AlignmentPath::bypass ? bypassLinesInPath : dryLinesInPath;
    bool anyInPath = false;

    for (const auto line : inPath)
        anyInPath |= line;

    return ! anyInPath && ! isOn (osMirror) && ! isOn (lookAheadMirror);
}

void PluginProcessor::runAlignmentLines (juce::AudioBuffer<double>& signal, AlignmentPath path)
{
    // Each path has its own lines, at the delays the latency report counts, so
    // the dry and bypass copies leave in step with the processed signal.
    const bool bypassPath = path == AlignmentPath::bypass;
    auto& inPath = bypassPath ? bypassLinesInPath : dryLinesInPath;

    if (alignmentLinesIdle (path))
        return;

    const auto sectionIndex = (size_t) (bypassPath ? 0 : 1);
    const auto outputIndex = (size_t) (bypassPath ? 2 : 1);

    const bool oversampled = isOn (osMirror);
    const bool sectionsOversampled = oversampled && isOn (soulMirror);
    auto& compressor = *subProcessor1.compressor;

    const auto line = [&signal, &inPath] (auto& delayLine, AlignmentLine which, bool used) {
        runInPath (delayLine, inPath[(size_t) which], used, [&] { delayLine.process (signal); });
    };

    line (*subProcessor1.oversampler->delayLines[sectionIndex], sectionOneLine, sectionsOversampled);
    line (*subProcessor2.oversampler->delayLines[sectionIndex], sectionTwoLine, sectionsOversampled && overDriveInPath());
    line (*outputOversampler.delayLines[outputIndex], outputLine, oversampled);
    line (*limiterOversampler.delayLines[outputIndex], limiterLine, oversampled && isOn (limiterModeMirror));
    line (bypassPath ? compressor.lookAheadDelay2 : compressor.lookAheadDelay1, lookAheadLine, isOn (lookAheadMirror));
}

void PluginProcessor::skipChainBlock() noexcept
{
    // The host bypasses the whole chain: whatever it runs again starts afresh.
    dryLinesInPath.fill (false);
    outputOversamplerInPath = false;
    limiterOversamplerInPath = false;
    subProcessor1.skipBlock();
    subProcessor2.skipBlock();
}

void PluginProcessor::runOutputStage (int numSamples)
{
    const auto mode = limiterModeMirror.get();
    const bool limiting = mode == 1.0f;
    const bool clipping = mode == 2.0f;
    const bool oversampled = (limiting || clipping) && isOn (osMirror);

    runInPath (limiterOversampler, limiterOversamplerInPath, oversampled, [this, limiting] {
        if (limiting)
            limiterOversampler.process (mainBuffer, [this] (juce::dsp::AudioBlock<double>& block) { processBWLimiter (block); });
        else
            limiterOversampler.process (mainBuffer, [this] (juce::dsp::AudioBlock<double>& block) { processClipper (block); });
    });

    if (! oversampled && (limiting || clipping))
    {
        juce::dsp::AudioBlock<double> block (mainBuffer);

        if (limiting)
            processBWLimiter (block);
        else
            processClipper (block);
    }

    if (limiting)
    {
        const auto reduction = (float) outputLimiter->firstStage.gainReductionDb.getCurrentValue()
                               + (float) outputLimiter->secondStage.gainReductionDb.getCurrentValue();
        updateOutputGainReduction (reduction, numSamples);
    }
    else if (clipping)
    {
        auto& readout = outputClipper->gainReductionDb;
        readout.skip (numSamples);
        updateOutputGainReduction ((float) readout.getCurrentValue(), numSamples);
    }
}

void PluginProcessor::updateOutputGainReduction (float reduction, int numSamples)
{
    // A meter at rest on the reading it is given stays as it is.
    if (outputGrSmoother.isSettled() && (double) reduction == outputGrSmoother.getCurrentValue()) [[likely]]
        return;

    moveOutputGainReduction (reduction, numSamples);
}

void PluginProcessor::moveOutputGainReduction (float reduction, int numSamples)
{
    outputGrSmoother.skip (numSamples);

    // Instant rise, linear fall: a meter that never hides a peak.
    if (reduction > outputGrSmoother.getCurrentValue())
        outputGrSmoother.setCurrentAndTargetValue (reduction);
    else
        outputGrSmoother.setTargetValue (reduction);
}

void PluginProcessor::addHissLayer (int numSamples)
{
    if ((int) processSpec.numChannels < 2 || mainBuffer.getNumChannels() < 2) [[unlikely]]
        return;

    // The layer is rendered from the main buffer straight into its own,
    // without a copy of its own first.
    if (mainBuffer.getNumChannels() == 2 && ! mainBuffer.hasBeenCleared()) [[likely]]
    {
        sizeTo (hissBuffer, 2, numSamples);
        hissSaturator->renderPairFrom (mainBuffer.getArrayOfReadPointers(), hissBuffer.getArrayOfWritePointers(), numSamples);
    }
    else
    {
        copyBlock (hissBuffer, mainBuffer);
        hissSaturator->renderChannels (hissBuffer.getArrayOfWritePointers(), hissBuffer.getNumChannels(), numSamples);
    }

    if (hissMode >= 1.0f && hissMode <= 4.0f) [[likely]]
    {
        hissFilter->process (hissBuffer);
    }
    else if (hissMode == 5.0f)
    {
        juce::dsp::AudioBlock<double> block (hissBuffer);
        hissSvf->process (juce::dsp::ProcessContextReplacing<double> (block));
    }

    // The layer's level changes only with its mode: its power is taken then.
    if (std::memcmp (&hissLevelDb, &hissGainDb, sizeof hissLevelDb) != 0) [[unlikely]]
    {
        hissGain = juce::Decibels::decibelsToGain (hissLevelDb);
        hissGainDb = hissLevelDb;
    }

    const auto gain = hissGain;

    // Crosswise: the layer of the left channel colours the right and back.
    // Buffers marked clear, and the gains the framework treats apart, take
    // its own steps; otherwise the same products and sums in one pass.
    if (gain == 0.0 || gain == 1.0 || hissBuffer.hasBeenCleared() || mainBuffer.hasBeenCleared()) [[unlikely]]
    {
        addCrosswiseApart (hissBuffer, mainBuffer, gain, numSamples);
        return;
    }

    const auto* __restrict hissLeft = hissBuffer.getReadPointer (0);
    const auto* __restrict hissRight = hissBuffer.getReadPointer (1);
    auto* __restrict left = mainBuffer.getWritePointer (0);
    auto* __restrict right = mainBuffer.getWritePointer (1);

    for (int i = 0; i < numSamples; ++i)
    {
        right[i] = right[i] + hissLeft[i] * gain;
        left[i] = left[i] + hissRight[i] * gain;
    }
}

//==============================================================================
void PluginProcessor::processOutGain (juce::dsp::AudioBlock<double>& block)
{
    // The saturator shapes the first two channels and passes any others.
    double* channels[2] {};
    const auto numChannels = juce::jmin ((int) block.getNumChannels(), 2);

    for (int channel = 0; channel < numChannels; ++channel)
        channels[channel] = block.getChannelPointer ((size_t) channel);

    outputSaturator->renderChannels (channels, numChannels, (int) block.getNumSamples());
}

void PluginProcessor::processBWLimiter (juce::dsp::AudioBlock<double>& block)
{
    juce::dsp::ProcessContextReplacing<double> context (block);
    outputLimiter->firstStage.process (context);
    outputLimiter->secondStage.process (context);
}

void PluginProcessor::processClipper (juce::dsp::AudioBlock<double>& block)
{
    // The block may be oversampled; the clipper's hold counts the host samples
    // of the main buffer it stands for.
    outputClipper->process (block, mainBuffer.getNumSamples());
}
