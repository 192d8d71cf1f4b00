#include "processor/SubProcessor.h"

#include "processor/Globals.h"

#include "dsp/AppliedGains.h"
#include "dsp/DetectorFilterPass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace
{
    using Meter = juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear>;

    // The block's largest reduction, |20 log10 g| over its gains (100 dB for a
    // gain of 0 or less). The level is monotonic in the gain, so only the
    // lowest and the highest gain are taken to the logarithm.
    struct LargestReduction
    {
        void add (double gain) noexcept
        {
            lowest = gain < lowest ? gain : lowest;
            highest = gain > highest ? gain : highest;
        }

        // Gains applied to a block: a gain of 0 or less among them counts as
        // one of 0 (a reduction of 100 dB either way).
        void add (const AppliedGains& applied) noexcept
        {
            if (applied.cut)
                add (0.0);

            if (applied.lowest != std::numeric_limits<double>::max())
                add (applied.lowest);

            if (applied.highest > 0.0)
                add (applied.highest);
        }

        // Out of line: both sections ask it once a block, and share its code.
        [[gnu::noinline]] double inDb() const noexcept
        {
            // Both extremes on one side of 1 and clearly apart: the farther one's
            // logarithm is the larger, the rounding of either being far smaller
            // than their difference, so the nearer one's is not taken.
            if (lowest > 0.0 && highest <= 1.0 && lowest < highest * clearlyApart)
                return reductionOf (lowest);

            if (lowest >= 1.0 && lowest < highest * clearlyApart)
                return reductionOf (highest);

            return juce::jmax (reductionOf (lowest), reductionOf (highest));
        }

        static constexpr double clearlyApart = 1.0 - 1.0e-6;

        // A gain of exactly 1 (the extreme of a block that never reduced, or
        // the start of its lowest or highest) needs no logarithm.
        static double reductionOf (double gain) noexcept
        {
            if (gain == 1.0)
                return 0.0;

            return std::abs (gain > 0.0 ? 20.0 * std::log10 (gain) : -100.0);
        }

        double lowest = 1.0, highest = 1.0;
    };

    // Rises at once, falls along the meter's ramp. A non-finite reading is
    // dropped, and a meter somehow left non-finite takes the next finite reading
    // outright, so it can never stay stuck.
    void applyReading (Meter& meter, double value) noexcept
    {
        if (! std::isfinite (value))
            return;

        if (! std::isfinite (meter.getCurrentValue()) || value > meter.getCurrentValue())
            meter.setCurrentAndTargetValue (value);
        else
            meter.setTargetValue (value);
    }

    // Each channel's levels added in the order of its samples, as a meter
    // adding them one by one would; two channels' additions side by side, and
    // the readout's ramp stepped once a sample beside them: three chains of
    // steps that each wait on the one before overlap instead of following
    // each other.
    std::array<double, 2> levelSums (const juce::AudioBuffer<float>& levels, int numChannels, int numSamples,
                                     MCompressor<double>::ReadoutRamp& readout) noexcept
    {
        std::array<double, 2> sums {};
        auto ramp = readout;

        if (numChannels >= 2)
        {
            const auto* left = levels.getReadPointer (0);
            const auto* right = levels.getReadPointer (1);

            for (int s = 0; s < numSamples; ++s)
            {
                sums[0] += (double) left[s];
                sums[1] += (double) right[s];
                ramp.getNextValue();
            }
        }
        else if (numChannels == 1)
        {
            const auto* mono = levels.getReadPointer (0);

            for (int s = 0; s < numSamples; ++s)
            {
                sums[0] += (double) mono[s];
                ramp.getNextValue();
            }
        }
        else
        {
            for (int s = 0; s < numSamples; ++s)
                ramp.getNextValue();
        }

        readout.takeStepsOf (ramp);
        return sums;
    }

    // Moves one channel through a ring and reads it back `delay` samples late:
    // the whole block written first, then read, each in runs up to the ring's end.
    void delayThroughRing (double* samples, int numSamples, double* ring, int ringLength, int writePosition, int delay) noexcept
    {
        for (int i = 0; i < numSamples;)
        {
            const auto at = (writePosition + i) % ringLength;
            const auto count = std::min (numSamples - i, ringLength - at);
            std::copy (samples + i, samples + i + count, ring + at);
            i += count;
        }

        for (int i = 0; i < numSamples;)
        {
            const auto at = (writePosition + ringLength - delay + i) % ringLength;
            const auto count = std::min (numSamples - i, ringLength - at);
            std::copy (ring + at, ring + at + count, samples + i);
            i += count;
        }
    }
}

void SubProcessor::process (juce::AudioBuffer<double>& main, juce::AudioBuffer<double>& sidechain, bool outputHeard)
{
    // An empty block has nothing to meter or to drift over; leaving at once
    // keeps the meters and every setting exactly as they were.
    if (main.getNumSamples() == 0)
        return;

    // Nothing before the compressor reads what the drifts set.
    runDrifts();

    const bool lookAhead = isOn (LookAhead);
    const auto n = main.getNumSamples();
    const auto gainChannels = lookAhead ? juce::jmin (sidechain.getNumChannels(), main.getNumChannels())
                                        : main.getNumChannels();

    currentSideChain = sidechain.getNumChannels() > 0 ? sidechain.getReadPointer (0) : nullptr;
    sideChainChannels = sidechain.getNumChannels();
    borrowing = canTakeTraceOf (sidechain, n, gainChannels) ? lender : nullptr;
    lender = nullptr;
    tracedSideChain = nullptr;

    // Without the saturation after it, nothing of this section keeps a state
    // that hears its gains.
    const auto applyGains = outputHeard || isOn (SoulSw);

    // Gains nobody applies, from the first section's levels: only the
    // readings are taken, which need neither the bands nor main. Taken
    // before the bands, their chain of steps that each wait on the one
    // before runs beside the bands' own instead of after it.
    const auto readingsAlone = ! lookAhead && ! applyGains && borrowing != nullptr;

    if (readingsAlone)
    {
        const auto levels = meterTracedGains (main.getNumChannels(), n);
        updateMeters (levels.left, levels.right, n);
    }

    if (! isOn (SubSw))
        runBands (main);

    if (isOn (SoulSw))
        runInputSaturation (main);

    if (borrowing == nullptr)
    {
        takeOwedDetectorStates();

        const auto limiting = detectorLimiterRuns();
        const auto onePass = buildDetectorInOnePass (sidechain, ! limiting);

        if (! onePass) [[unlikely]]
        {
            buildDetector (sidechain);
            linkDetector();
        }

        if (limiting) [[unlikely]]
        {
            juce::dsp::AudioBlock<double> block (detectorBuffer);
            juce::dsp::ProcessContextReplacing<double> limiter (block);
            dynamicsLimiter->firstStage.process (limiter);
            dynamicsLimiter->secondStage.process (limiter);
        }

        if (! onePass || limiting)
            scPeak45->process (detectorBuffer);
    }

    // The stages' readouts belong to this thread; the editor's lamp reads this copy.
    dynamicsReductionDb.store (dynamicsLimiter->getGainReductionDb(), std::memory_order_relaxed);

    if (lookAhead && ! lookAheadInPath) [[unlikely]]
    {
        compressor->lookAheadBuffer.clear();
        compressor->gainDelayBuffer.clear();
    }

    lookAheadInPath = lookAhead;

    if (! readingsAlone)
    {
        const auto levels = lookAhead ? compressWithLookAhead (main) : compressDirect (main);
        updateMeters (levels.left, levels.right, n);
    }

    // Where the first section's followers now stand is where this section's
    // own would stand. Its detector filters' states are taken only when it
    // next filters or compares them: until then nothing reads them.
    if (borrowing != nullptr)
    {
        compressor->takeFollowerStateFrom (*borrowing->compressor);
        detectorStatesOwedBy = borrowing;
    }

    borrowedLastBlock = borrowing != nullptr;
    borrowing = nullptr;
    traceWanted = false;

    if (! isOn (SoulSw))
        oversamplerInPath = false;
    else
        runPostChain (main);
}

//==============================================================================
void SubProcessor::runBands (juce::AudioBuffer<double>& main) noexcept
{
    RIZ5500<double>::processInSeries (txtrBand, txhpBand, main.getArrayOfWritePointers(), main.getNumChannels(),
                                      main.getNumSamples());
}

void SubProcessor::runInputSaturation (juce::AudioBuffer<double>& main) noexcept
{
    inputSaturator->renderChannels (main.getArrayOfWritePointers(), main.getNumChannels(), main.getNumSamples());
    inputSoul.process (main);
}

void SubProcessor::runDrifts() noexcept
{
    // All ten are drawn on every block, used or not, so the sequence of drifts
    // depends only on the seed and the clock. The last two would time and size
    // a drift of the detector limiter's threshold, which stays off: that
    // threshold is the Dynamics control's value, exactly.
    std::array<double, 10> u {};
    constexpr double ratioPeriodMs = 39.0, peak800PeriodMs = 16.0, peak2520PeriodMs = 7.0;

    // One reading of the clock for the block: each reading is a call into the system's clock.
    const auto now = (std::uint64_t) driftSource.nowMs();

    const auto elapsedSince = [now] (std::uint64_t last) {
        return (double) (now - last);
    };

    // A drift is due once its period, lengthened by its draw, has passed.
    // A draw is never below 0, so before the period itself has passed the
    // draw is not looked at; after, only that draw is made. Most blocks find
    // nothing due, and the generator moves on as the ten draws would move it.
    const auto due = [this, &elapsedSince] (std::uint64_t last, double periodMs, int draw) {
        const auto elapsed = elapsedSince (last);
        return elapsed >= periodMs && elapsed >= (1.0 + (double) 0.15f * driftSource.drawAhead (draw)) * periodMs;
    };

    if (! due (lastRatioDriftMs, ratioPeriodMs, 0) && ! due (lastPeak800DriftMs, peak800PeriodMs, 2)
        && ! due (lastPeak2520DriftMs, peak2520PeriodMs, 5))
    {
        driftSource.skipDraws ((int) u.size());
        return;
    }

    driftSource.nextDraws (u.data(), (int) u.size());

    if (elapsedSince (lastRatioDriftMs) >= (1.0 + (double) 0.15f * u[0]) * ratioPeriodMs)
    {
        float base = stored (Ratio);

        if (name.equalsIgnoreCase ("processor1"))
            base = (isOn (RatioFeel) ? Globals::ratioFeelPointsArray : Globals::ratioPointsArray)[(int) base];

        compressor->setRatio ((float) ((1.0 + (double) 0.1f * u[1]) * (double) base));
        lastRatioDriftMs = now;
    }

    const auto driftPeak = [now, &elapsedSince] (MSIIR& peak, std::uint64_t& last, double periodMs,
                                                 double periodDraw, double gainDraw, double qDraw) {
        if (elapsedSince (last) < (1.0 + (double) 0.15f * periodDraw) * periodMs)
            return;

        peak.gain[0] = peak.gain[1] = (float) (1.0 + (double) 0.35f * gainDraw);
        peak.updateCoefficients();
        peak.q[0] = peak.q[1] = (float) (1.0 + (double) 0.35f * qDraw);
        peak.updateCoefficients();
        last = now;
    };

    driftPeak (*driftPeak800, lastPeak800DriftMs, peak800PeriodMs, u[2], u[3], u[4]);
    driftPeak (*driftPeak2520, lastPeak2520DriftMs, peak2520PeriodMs, u[5], u[6], u[7]);
}

void SubProcessor::buildDetector (const juce::AudioBuffer<double>& sidechain) noexcept
{
    detectorBuffer.makeCopyOf (sidechain, true);

    if (stored (ScHpf) > 0.0f && scHpfEnabled.load() != 0)
        scHighPass->process (detectorBuffer);

    bandBuffer666.makeCopyOf (detectorBuffer, true);
    bandBuffer2530.makeCopyOf (detectorBuffer, true);
    scBand666->process (bandBuffer666);
    scBand2530->process (bandBuffer2530);

    for (int c = 0; c < detectorBuffer.getNumChannels(); ++c)
    {
        detectorBuffer.addFrom (c, 0, bandBuffer666, c, 0, detectorBuffer.getNumSamples());
        detectorBuffer.addFrom (c, 0, bandBuffer2530, c, 0, detectorBuffer.getNumSamples());
    }

    MSIIR::processInSeries ({ scHighShelf700.get(), scHighShelf45.get(), scLowShelf9000.get() }, detectorBuffer);
}

bool SubProcessor::buildDetectorInOnePass (const juce::AudioBuffer<double>& sidechain, bool withPeak) noexcept
{
    // A buffer marked clear is copied and added by other rules than its
    // samples; such blocks take the filters one by one.
    if (sidechain.getNumChannels() != 2 || sidechain.hasBeenCleared())
        return false;

    DetectorFilterPass pass;
    pass.highPass = stored (ScHpf) > 0.0f && scHpfEnabled.load() != 0 ? scHighPass.get() : nullptr;
    pass.bandA = scBand666.get();
    pass.bandB = scBand2530.get();
    pass.shelves[0] = scHighShelf700.get();
    pass.shelves[1] = scHighShelf45.get();
    pass.shelves[2] = scLowShelf9000.get();
    pass.linked = linkEnabled.load() != 0 && channelCount == 2;
    pass.link = (double) stored (Link) / 100.0;
    pass.closing = withPeak ? scPeak45.get() : nullptr;

    const auto numSamples = sidechain.getNumSamples();
    detectorBuffer.setSize (2, numSamples, false, false, true);
    auto* left = detectorBuffer.getWritePointer (0);
    auto* right = detectorBuffer.getWritePointer (1);
    std::copy (sidechain.getReadPointer (0), sidechain.getReadPointer (0) + numSamples, left);
    std::copy (sidechain.getReadPointer (1), sidechain.getReadPointer (1) + numSamples, right);

    return pass.run (left, right, numSamples);
}

void SubProcessor::linkDetector() noexcept
{
    if (linkEnabled.load() == 0 || channelCount != 2 || detectorBuffer.getNumChannels() < 2)
        return;

    const auto k = (double) stored (Link) / 100.0;
    auto* left = detectorBuffer.getWritePointer (0);
    auto* right = detectorBuffer.getWritePointer (1);

    for (int i = 0; i < detectorBuffer.getNumSamples(); ++i)
    {
        const auto mid = (left[i] + right[i]) / 2.0;
        left[i] = left[i] + k * (mid - left[i]);
        right[i] = right[i] + k * (mid - right[i]);
    }
}

//==============================================================================
SubProcessor::BlockLevels SubProcessor::compressDirect (juce::AudioBuffer<double>& main) noexcept
{
    const auto n = main.getNumSamples();
    const auto numChannels = main.getNumChannels();

    if (blockGains.getNumChannels() != numChannels || blockGains.getNumSamples() != n
        || gainLevels.getNumChannels() != numChannels || gainLevels.getNumSamples() != n) [[unlikely]]
        sizeGainBuffers (numChannels, n);

    computeGains (numChannels, n, gainLevels.getArrayOfWritePointers());

    AppliedGains applied;

    for (int c = 0; c < numChannels; ++c)
        applied.apply (main.getReadPointer (c), blockGains.getReadPointer (c), main.getWritePointer (c), n);

    LargestReduction largestReduction;
    largestReduction.add (applied);
    const auto reduction = largestReduction.inDb();
    const auto sums = levelSums (gainLevels, numChannels, n, compressor->gainReductionDb);
    compressor->updateReadout (reduction);

    return { -sums[0] / n, numChannels > 1 ? -sums[1] / n : 0.0 };
}

void SubProcessor::sizeGainBuffers (int numChannels, int numSamples) noexcept
{
    blockGains.setSize (numChannels, numSamples, false, false, true);
    gainLevels.setSize (numChannels, numSamples, false, false, true);
}

SubProcessor::BlockLevels SubProcessor::meterTracedGains (int numChannels, int numSamples) noexcept
{
    // The readings compressDirect would take, from the levels and the
    // extreme gains alone.
    const auto reading = compressor->levelsFromTrace (borrowing->followerTrace (numSamples), numChannels, numSamples);
    LargestReduction largestReduction;

    if (reading.extremes.any)
    {
        largestReduction.add (reading.extremes.lowest);
        largestReduction.add (reading.extremes.highest);
    }

    compressor->updateReadout (largestReduction.inDb());
    return { -reading.levelSums[0] / numSamples, numChannels > 1 ? -reading.levelSums[1] / numSamples : 0.0 };
}

SubProcessor::BlockLevels SubProcessor::compressWithLookAhead (juce::AudioBuffer<double>& main) noexcept
{
    const auto n = main.getNumSamples();
    const auto numChannels = main.getNumChannels();
    const bool delays = compressor->name == "processor1";
    auto& ring = compressor->lookAheadBuffer;
    auto& gainRing = compressor->gainDelayBuffer;
    const auto lookAhead = compressor->lookAheadSamples;

    if (delays && ring.getNumSamples() > 0)
    {
        const auto w = compressor->lookAheadWritePosition;

        for (int c = 0; c < juce::jmin (numChannels, ring.getNumChannels()); ++c)
            delayThroughRing (main.getWritePointer (c), n, ring.getWritePointer (c), ring.getNumSamples(), w, lookAhead);

        compressor->lookAheadWritePosition = (w + n) % ring.getNumSamples();
    }

    blockGains.setSize (numChannels, n, false, false, true);
    blockGains.clear();
    LargestReduction largestReduction;
    const auto detectorChannels = juce::jmin (sideChainChannels, numChannels);

    compressor->stepReadout (n);

    computeGains (detectorChannels, n, nullptr);

    for (int c = 0; c < detectorChannels; ++c)
        for (int s = 0; s < n; ++s)
            largestReduction.add (blockGains.getSample (c, s));

    if (delays && gainRing.getNumSamples() > 0)
    {
        const auto w = compressor->gainDelayWritePosition;

        for (int c = 0; c < juce::jmin (numChannels, gainRing.getNumChannels()); ++c)
            delayThroughRing (blockGains.getWritePointer (c), n, gainRing.getWritePointer (c),
                              gainRing.getNumSamples(), w, lookAhead / 2);

        compressor->gainDelayWritePosition = (w + n) % gainRing.getNumSamples();
    }

    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::multiply (main.getWritePointer (c), blockGains.getReadPointer (c), n);

    compressor->updateReadout (largestReduction.inDb());

    const auto level = (double) MCompressor<double>::levelOfGain (compressor->lastGain);
    return { -level, numChannels > 1 ? -level : 0.0 };
}

void SubProcessor::computeGains (int numChannels, int numSamples, float* const* levels) noexcept
{
    auto* gains = blockGains.getArrayOfWritePointers();

    if (borrowing != nullptr)
    {
        compressor->gainsFromTrace (borrowing->followerTrace (numSamples), gains, levels, numChannels, numSamples);
        return;
    }

    const auto* detectors = detectorBuffer.getArrayOfReadPointers();

    if (! traceWanted || numChannels > 2)
    {
        compressor->gainsForBlock (detectors, gains, levels, numChannels, numSamples);
        return;
    }

    compressor->gainsForBlockTraced (detectors, gains, levels, numChannels, numSamples, followerTrace (numSamples));
    tracedSideChain = currentSideChain;
    tracedSamples = numSamples;
    tracedChannels = numChannels;
}

void SubProcessor::updateMeters (double left, double right, int numSamples) noexcept
{
    const double readings[3] = { left, right,
                                 preparedChannels.load (std::memory_order_relaxed) == 0 ? left : (left + right) / 2.0 };
    Meter* const meters[3] = { &grMeterLeft, &grMeterRight, &grMeterMean };
    std::atomic<double>* const values[3] = { &grMeterLeftValue, &grMeterRightValue, &grMeterMeanValue };

    // One meter's steps fetched once for all three.
#pragma GCC unroll 1
    for (int k = 0; k < 3; ++k)
    {
        meters[k]->skip (numSamples);
        applyReading (*meters[k], readings[k]);
        values[k]->store (meters[k]->getCurrentValue(), std::memory_order_relaxed);
    }
}

//==============================================================================
void SubProcessor::skipBlock() noexcept
{
    lookAheadInPath = false;
    oversamplerInPath = false;
}

void SubProcessor::runPostChain (juce::AudioBuffer<double>& main)
{
    const bool oversampled = isOn (OsSw);

    if (oversampled && ! oversamplerInPath)
        oversampler->reset();

    oversamplerInPath = oversampled;

    if (oversampled)
    {
        // Captures only `this`, so the callback fits std::function's inline
        // storage and nothing is allocated per block.
        oversampler->process (main, [this] (juce::dsp::AudioBlock<double>& block) { processOversampled (block); });
        return;
    }

    MSIIR::processInSeries ({ driftPeak800.get(), driftPeak2520.get() }, main);
    outputSoul.process (main);

    juce::dsp::AudioBlock<double> block (main);
    saturateDifference (block);
}

void SubProcessor::processOversampled (juce::dsp::AudioBlock<double>& block) noexcept
{
    MSIIR::processInSeries ({ driftPeak800.get(), driftPeak2520.get() }, block);

    outputSoul.process (block);

    saturateDifference (block);
}

void SubProcessor::saturateDifference (juce::dsp::AudioBlock<double>& block) noexcept
{
    constexpr int run = 128;
    double upper[2][run], lower[2][run];
    const auto numChannels = (int) block.getNumChannels();
    const auto numSamples = (int) block.getNumSamples();

    for (int start = 0; start < numSamples; start += run)
    {
        const auto length = std::min (run, numSamples - start);

        for (int first = 0; first < numChannels; first += 2)
        {
            const auto pair = std::min (2, numChannels - first);
            R_752::Lane stages[4];

            for (int k = 0; k < pair; ++k)
            {
                const auto c = first + k;
                const auto* x = block.getChannelPointer ((size_t) c) + start;

                std::copy (x, x + length, upper[k]);
                diffClipUpper->renderBlock (upper[k], length, c);

                std::copy (x, x + length, lower[k]);
                diffClipLower->renderBlock (lower[k], length, c);

                stages[2 * k] = { diffStageUpper.get(), c, upper[k] };
                stages[2 * k + 1] = { diffStageLower.get(), c, lower[k] };
            }

            // A stereo pair's upper and lower stages at once: four blockers side by side.
            R_752::renderLanes (stages, 2 * pair, length);

            for (int k = 0; k < pair; ++k)
            {
                auto* x = block.getChannelPointer ((size_t) (first + k)) + start;

                for (int i = 0; i < length; ++i)
                    x[i] = (double) diffGain * ((upper[k][i] - lower[k][i]) + x[i]);
            }
        }
    }
}
