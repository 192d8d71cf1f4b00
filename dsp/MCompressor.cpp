#include "dsp/MCompressor.h"
#include "dsp/WrittenWhole.h"

#include "dsp/AppliedGains.h"

#include <algorithm>
#include <cmath>

template <typename SampleType>
MCompressor<SampleType>::MCompressor (juce::String compressorName)
    : name (std::move (compressorName))
{
    update();
}

template <typename SampleType>
void MCompressor<SampleType>::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    ballistics.prepare (spec);

    // The 2 ms look-ahead is a single-precision constant; the truncation keeps
    // the owners' rings and delay lines the same length.
    lookAheadSamples = (int) (spec.sampleRate * (double) 0.002f);

    const auto ringLength = lookAheadSamples + (int) spec.maximumBlockSize;
    lookAheadBuffer.setSize ((int) spec.numChannels, ringLength);
    writeWhole (lookAheadBuffer);
    lookAheadBuffer.clear();
    gainDelayBuffer.setSize ((int) spec.numChannels, ringLength);
    writeWhole (gainDelayBuffer);
    gainDelayBuffer.clear();

    for (auto* line : { &lookAheadDelay1, &lookAheadDelay2 })
    {
        line->prepare (spec);
        line->delayTime = 0.002f;
        line->bypassed = false;
        line->prepare (spec);
    }

    gainReductionDb.reset ((int) std::floor (0.01 * spec.sampleRate));

    update();

    std::fill (ballistics.envelope.begin(), ballistics.envelope.end(), SampleType (0));
}

template <typename SampleType>
void MCompressor<SampleType>::update()
{
    applySettings();
    settingsChanged = true;
}

template <typename SampleType>
void MCompressor<SampleType>::applySettings() noexcept
{
    ratioInverse = 1.0 / ratio;
    ballistics.setAttackTime (attackMs);
    ballistics.setReleaseTime (releaseMs);
}

template <typename SampleType>
void MCompressor<SampleType>::setThreshold (double newThresholdDb)
{
    thresholdDb = newThresholdDb;
    update();
}

template <typename SampleType>
void MCompressor<SampleType>::setRatio (double newRatio)
{
    ratio = newRatio;
    update();
}

template <typename SampleType>
void MCompressor<SampleType>::setAttack (double newAttackMs)
{
    attackMs = newAttackMs;
    update();
}

template <typename SampleType>
void MCompressor<SampleType>::setRelease (double newReleaseMs)
{
    releaseMs = newReleaseMs;
    update();
}

template <typename SampleType>
void MCompressor<SampleType>::setKnee (double newKneeDb)
{
    kneeDb = newKneeDb;
    update();
}

template <typename SampleType>
SampleType MCompressor<SampleType>::processSampleAndGetGain (int channel, SampleType x) noexcept
{
    const auto level = followerLevel (channel, x);
    float changeDb;
    auto levelDb = std::numeric_limits<double>::quiet_NaN();

    if (! gainChangeDb (level, currentGainLaw(), changeDb, levelDb))
    {
        lastGain = 1.0f;
        return SampleType (1);
    }

    const auto gain = gainOf (changeDb, nullptr);
    lastGain = (float) gain;
    return gain;
}

template <typename SampleType>
void MCompressor<SampleType>::gainsForBlock (const SampleType* const* detectors, SampleType* const* gains,
                                             float* const* levels, int numChannels, int numSamples) noexcept
{
    if (numChannels > 2)
    {
        for (int i = 0; i < numSamples; ++i)
            for (int c = 0; c < numChannels; ++c)
            {
                gains[c][i] = processSampleAndGetGain (c, detectors[c][i]);

                if (levels != nullptr)
                    levels[c][i] = levelOfGain (lastGain);
            }

        return;
    }

    computeGains<Followers::own> (detectors, gains, levels, numChannels, numSamples, nullptr);
}

template <typename SampleType>
void MCompressor<SampleType>::gainsForBlockTraced (const SampleType* const* detectors, SampleType* const* gains,
                                                   float* const* levels, int numChannels, int numSamples,
                                                   const FollowerTrace& trace) noexcept
{
    jassert (numChannels <= 2);
    computeGains<Followers::traced> (detectors, gains, levels, juce::jmin (numChannels, 2), numSamples, &trace);
}

template <typename SampleType>
void MCompressor<SampleType>::gainsFromTrace (const FollowerTrace& trace, SampleType* const* gains,
                                              float* const* levels, int numChannels, int numSamples) noexcept
{
    jassert (numChannels <= 2);
    computeGains<Followers::fromTrace> (nullptr, gains, levels, juce::jmin (numChannels, 2), numSamples, &trace);
}

template <typename SampleType>
template <typename MCompressor<SampleType>::Followers followers>
bool MCompressor<SampleType>::computeGains (const SampleType* const* detectors, SampleType* const* gains,
                                            float* const* levels, int numChannels, int numSamples,
                                            const FollowerTrace* trace, bool unityUnread) noexcept
{
    // A pair's block of one run, the usual call, on its own short path: the
    // steps for other channel counts and further runs are not fetched.
    if (numChannels == 2 && numSamples <= pairRun) [[likely]]
        return gainsInRuns<followers, true> (detectors, gains, levels, 2, numSamples, trace, unityUnread);

    return gainsInRunsApart<followers> (detectors, gains, levels, numChannels, numSamples, trace, unityUnread);
}

template <typename SampleType>
template <typename MCompressor<SampleType>::Followers followers>
bool MCompressor<SampleType>::gainsInRunsApart (const SampleType* const* detectors, SampleType* const* gains,
                                                float* const* levels, int numChannels, int numSamples,
                                                const FollowerTrace* trace, bool unityUnread) noexcept
{
    return gainsInRuns<followers, false> (detectors, gains, levels, numChannels, numSamples, trace, unityUnread);
}

template <typename SampleType>
template <typename MCompressor<SampleType>::Followers followers, bool onePairRun>
inline bool MCompressor<SampleType>::gainsInRuns (const SampleType* const* detectors, SampleType* const* gains,
                                                  float* const* levels, int numChannels, int numSamples,
                                                  const FollowerTrace* trace, bool unityUnread) noexcept
{
    constexpr int run = pairRun;
    constexpr int maxChannels = 2;

    if constexpr (onePairRun)
        if (numChannels != 2 || numSamples > run)
            __builtin_unreachable();

    // A run's channels lie side by side here (the second one's at the end of
    // the first one's), so that a pair whose every run lies so goes through
    // each kernel in one call.
    double followerLevels[maxChannels * run];
    double decibels[maxChannels * run];
    float changes[maxChannels * run];
    bool changing[maxChannels * run];
    bool allUnity = true;

    for (int start = 0; start < numSamples; start += run)
    {
        const auto length = std::min (run, numSamples - start);

        // A traced run is written where the trace keeps it, not copied there.
        double* levelRuns[maxChannels] = { followerLevels, followerLevels + length };
        double* decibelRuns[maxChannels] = { decibels, decibels + length };
        float* const changeRuns[maxChannels] = { changes, changes + length };
        bool* const changingRuns[maxChannels] = { changing, changing + length };

        if constexpr (followers == Followers::traced || followers == Followers::fromTrace)
            for (int c = 0; c < numChannels; ++c)
            {
                levelRuns[c] = trace->levels[c] + start;
                decibelRuns[c] = trace->decibels[c] + start;
            }

        if constexpr (followers == Followers::stepped)
            for (int c = 0; c < numChannels; ++c)
                levelRuns[c] = trace->levels[c] + start;

        if constexpr (followers == Followers::fromTrace)
        {
            // The followers stand still, but settings handed over meanwhile
            // are taken up as they would be at the next follower step.
            takeSettings();
        }
        else if constexpr (followers != Followers::stepped)
        {
            if (numChannels == 2) [[likely]]
            {
                const SampleType* runDetectors[2] = { detectors[0] + start, detectors[1] + start };
                followPairRun (runDetectors, levelRuns, length);
            }
            else
            {
                // followerLevel, written out so that the steps inline.
                for (int i = 0; i < length; ++i)
                    for (int c = 0; c < numChannels; ++c)
                    {
                        takeSettings();

                        levelRuns[c][i] = (double) ballistics.processSample (c, detectors[c][start + i]);
                    }
            }
        }

        const auto law = currentGainLaw();
        const auto& kernels = EngineKernels::active();
        bool quietRun[maxChannels] {};
        const auto sideBySide = numChannels == 2 && levelRuns[1] == levelRuns[0] + length
                                && decibelRuns[1] == decibelRuns[0] + length;

        if constexpr (followers != Followers::fromTrace)
        {
            // A quiet run's decibels are read only from a trace, or where
            // no gains are written and its changes are taken all the same.
            const auto quietOnesRead = followers == Followers::traced || gains == nullptr;
            bool quietLevels[maxChannels] {};

            for (int c = 0; c < numChannels; ++c)
                quietLevels[c] = law.allQuiet (levelRuns[c], length);

            if (sideBySide && ! quietLevels[0] && ! quietLevels[1]) [[likely]]
                kernels.decibels (levelRuns[0], decibelRuns[0], 2 * length);
            else
                decibelsApart (kernels, levelRuns, decibelRuns, quietLevels, quietOnesRead, numChannels, length);

            // Every level quiet: no gain moves, and with gains to write its
            // changes are read by no one.
            for (int c = 0; c < numChannels; ++c)
                quietRun[c] = quietLevels[c] && gains != nullptr;
        }

        // Levels in dB retaken where some were left out: from a trace, into
        // this compressor's own scratch.
        double* const takenRuns[maxChannels] = { followers == Followers::fromTrace ? decibels : decibelRuns[0],
                                                 followers == Followers::fromTrace ? decibels + length : decibelRuns[1] };

        if (sideBySide && ! quietRun[0] && ! quietRun[1]) [[likely]]
        {
            if (! law.changesOf (levelRuns[0], decibelRuns[0], changeRuns[0], changingRuns[0], 2 * length)) [[unlikely]]
                changesRetaken (kernels, law, levelRuns[0], takenRuns[0], changeRuns[0], changingRuns[0], 2 * length);
        }
        else
        {
            changesApart (kernels, law, levelRuns, decibelRuns, takenRuns, changeRuns, changingRuns, quietRun,
                          numChannels, length);
        }

        if (gains == nullptr)
        {
            if (numChannels == 2 && kernels.meterLevels != nullptr) [[likely]]
                notePairLevels (changeRuns, changingRuns, length);
            else
                noteLevels (kernels, changeRuns, changingRuns, numChannels, length);

            continue;
        }

        if (unityUnread && numSamples <= run && std::all_of (quietRun, quietRun + numChannels, [] (bool quietOne) { return quietOne; }))
            break;

        if (numChannels == 2 && ! quietRun[0] && ! quietRun[1] && gains[1] == gains[0] + length
            && (levels == nullptr || levels[1] == levels[0] + length)) [[likely]]
        {
            allUnity = false;
            kernels.gains (changeRuns[0], changingRuns[0], rangeDb, gains[0] + start,
                           levels != nullptr ? levels[0] + start : nullptr, 2 * length);
        }
        else
        {
            allUnity = gainsApart (kernels, changeRuns, changingRuns, quietRun, gains, levels, start, numChannels, length)
                       && allUnity;
        }
    }

    if (numSamples > 0 && numChannels > 0 && gains != nullptr)
        lastGain = allUnity ? 1.0f : (float) gains[numChannels - 1][numSamples - 1];

    return allUnity && gains != nullptr;
}

template <typename SampleType>
void MCompressor<SampleType>::followPairRun (const SampleType* const* detectors, double* const* levels,
                                             int numSamples) noexcept
{
    const SampleType* runDetectors[2] = { detectors[0], detectors[1] };
    double* runLevels[2] = { levels[0], levels[1] };

    for (int done = 0; done < numSamples;)
    {
        takeSettings();

        const auto taken = ballistics.followPair (runDetectors, runLevels, numSamples - done, settingsChanged);
        done += taken;

        for (int c = 0; c < 2; ++c)
        {
            runDetectors[c] += taken;
            runLevels[c] += taken;
        }
    }
}

template <typename SampleType>
void MCompressor<SampleType>::notePairLevels (const float* const* changes, const bool* const* changing, int length) noexcept
{
    // Two channels in one loop: each level as the kernels' meterLevels
    // gives it, each channel's extremes kept apart and joined after (the
    // first of equal ones kept, as when taken in turn), the sums and the
    // readout's ramp beside them. At a short run, loops one after another
    // would each wait on their own chain of steps.
    const auto floor = EngineKernels::RangeFloor::of (rangeDb);
    constexpr auto infinity = std::numeric_limits<float>::infinity();
    float lowest[2] = { anyChange ? lowestChange : infinity, infinity };
    float highest[2] = { anyChange ? highestChange : -infinity, -infinity };
    bool any = false;
    auto left = levelSums[0], right = levelSums[1];
    auto ramp = gainReductionDb;

    for (int i = 0; i < length; ++i)
    {
        float level[2];

        for (int c = 0; c < 2; ++c)
        {
            const auto change = changes[c][i];
            const auto on = changing[c][i];
            const auto within = change >= floor.deepestChange;
            level[c] = ! on ? 0.0f : within ? change
                                            : floor.level;

            // The gain rises with the change, so the extreme changes give the
            // extreme gains; a change deeper than the range (or not a number)
            // counts as the deepest.
            const auto ordered = within ? change : -infinity;
            lowest[c] = on && ordered < lowest[c] ? ordered : lowest[c];
            highest[c] = on && ordered > highest[c] ? ordered : highest[c];
            any = any || on;
        }

        left += (double) level[0];
        right += (double) level[1];
        ramp.getNextValue();
    }

    gainReductionDb.takeStepsOf (ramp);
    levelSums[0] = left;
    levelSums[1] = right;
    anyChange = anyChange || any;
    lowestChange = lowest[1] < lowest[0] ? lowest[1] : lowest[0];
    highestChange = highest[1] > highest[0] ? highest[1] : highest[0];

    if (length > 0)
    {
        lastChange = changes[1][length - 1];
        lastChanging = changing[1][length - 1];
    }
}

template <typename SampleType>
void MCompressor<SampleType>::noteLevels (const EngineKernels& kernels, const float* const* changes,
                                          const bool* const* changing, int numChannels, int length) noexcept
{
    float levels[2][64];

    for (int c = 0; c < numChannels; ++c)
    {
        if (kernels.meterLevels == nullptr)
        {
            // A set whose levels come from its gains: the gains are taken, and
            // their extremes directly.
            double runGains[64];
            kernels.gains (changes[c], changing[c], rangeDb, runGains, levels[c], length);
            auto& e = gainExtremes;

            for (int i = 0; i < length; ++i)
            {
                if (! changing[c][i])
                    continue;

                const auto g = (SampleType) runGains[i];
                e.lowest = e.any ? std::min (e.lowest, g) : g;
                e.highest = e.any ? std::max (e.highest, g) : g;
                e.any = true;
            }

            continue;
        }

        // The gain rises with the change, so the extreme changes give the
        // extreme gains; a change deeper than the range counts as the deepest.
        // Never a NaN: a NaN change counts as deeper than the range.
        kernels.meterLevels (changes[c], changing[c], rangeDb, levels[c], length);
        const auto deepest = EngineKernels::RangeFloor::of (rangeDb).deepestChange;
        constexpr auto infinity = std::numeric_limits<float>::infinity();
        auto lowest = anyChange ? lowestChange : infinity;
        auto highest = anyChange ? highestChange : -infinity;
        bool any = false;

        for (int i = 0; i < length; ++i)
        {
            const auto ordered = changes[c][i] >= deepest ? changes[c][i] : -infinity;
            lowest = changing[c][i] && ordered < lowest ? ordered : lowest;
            highest = changing[c][i] && ordered > highest ? ordered : highest;
            any = any || changing[c][i];
        }

        anyChange = anyChange || any;
        lowestChange = lowest;
        highestChange = highest;
    }

    // Each channel's in the order of its samples, as a meter adding them one
    // by one would; the two channels' additions side by side, and the
    // readout's ramp beside them: each step waits on the one before, so the
    // three chains overlap instead of running one after the other.
    auto ramp = gainReductionDb;

    if (numChannels == 2)
    {
        auto left = levelSums[0], right = levelSums[1];

        for (int i = 0; i < length; ++i)
        {
            left += (double) levels[0][i];
            right += (double) levels[1][i];
            ramp.getNextValue();
        }

        levelSums[0] = left;
        levelSums[1] = right;
    }
    else if (numChannels == 1)
    {
        auto sum = levelSums[0];

        for (int i = 0; i < length; ++i)
        {
            sum += (double) levels[0][i];
            ramp.getNextValue();
        }

        levelSums[0] = sum;
    }
    else
    {
        for (int i = 0; i < length; ++i)
            ramp.getNextValue();
    }

    gainReductionDb.takeStepsOf (ramp);

    if (length > 0 && numChannels > 0)
    {
        lastChange = changes[numChannels - 1][length - 1];
        lastChanging = changing[numChannels - 1][length - 1];
    }
}

template <typename SampleType>
typename MCompressor<SampleType>::MeterReading
    MCompressor<SampleType>::levelsFromTrace (const FollowerTrace& trace, int numChannels, int numSamples) noexcept
{
    jassert (numChannels <= 2);
    gainExtremes = {};
    levelSums[0] = levelSums[1] = 0.0;
    anyChange = lastChanging = false;
    computeGains<Followers::fromTrace> (nullptr, nullptr, nullptr, juce::jmin (numChannels, 2), numSamples, &trace);

    // One by one: a register of three would wait for the stores that fill it.
    const auto& kernels = EngineKernels::active();
    const auto gainFor = [&kernels, this] (float change, bool changing) { return changing ? kernels.gainOf (change, rangeDb) : 1.0; };

    if (numSamples > 0 && numChannels > 0)
        lastGain = (float) gainFor (lastChange, lastChanging);

    // Built from the gains in registers, field by field: read back whole
    // from a struct just written, the reading would wait for its narrow
    // stores to land.
    MeterReading reading;
    reading.levelSums[0] = levelSums[0];
    reading.levelSums[1] = levelSums[1];

    if (anyChange)
    {
        const auto lowest = (SampleType) gainFor (lowestChange, true), highest = (SampleType) gainFor (highestChange, true);
        reading.extremes.any = gainExtremes.any = true;
        reading.extremes.lowest = gainExtremes.lowest = lowest;
        reading.extremes.highest = gainExtremes.highest = highest;
    }
    else
    {
        reading.extremes = gainExtremes;
    }

    return reading;
}

template <typename SampleType>
void MCompressor<SampleType>::compressBlock (const SampleType* const* inputs, SampleType* const* outputs,
                                             int numChannels, int numSamples) noexcept
{
    stepReadout (numSamples);

    // A pair's block of one run, its followers first: where every level is
    // quiet (a limiter stage between peaks) nothing more than that check and
    // a copy runs, and none of the code for gains is fetched.
    if (numChannels == 2 && numSamples > 0 && numSamples <= compressRun) [[likely]]
    {
        // Side by side, as computeGains takes a pair in one call.
        double followed[2 * compressRun];
        double* followedRuns[2] = { followed, followed + numSamples };
        followPairRun (inputs, followedRuns, numSamples);
        const auto law = currentGainLaw();

        if (law.allQuiet (followedRuns[0], numSamples) && law.allQuiet (followedRuns[1], numSamples))
        {
            lastGain = 1.0f;

            for (int c = 0; c < 2; ++c)
                if (outputs[c] != inputs[c])
                    std::copy (inputs[c], inputs[c] + numSamples, outputs[c]);

            updateReadout (0.0);
            return;
        }

        compressRuns (inputs, outputs, numChannels, numSamples, followedRuns);
        return;
    }

    compressRuns (inputs, outputs, numChannels, numSamples, nullptr);
}

template <typename SampleType>
void MCompressor<SampleType>::compressRuns (const SampleType* const* inputs, SampleType* const* outputs,
                                            int numChannels, int numSamples, double* const* followedFirst) noexcept
{
    constexpr int run = compressRun;

    // A run's channels side by side, as computeGains takes a pair in one call.
    SampleType gainRuns[2 * run];

    AppliedGains applied;

    for (int start = 0; start < numSamples; start += run)
    {
        const auto length = std::min (run, numSamples - start);
        SampleType* gains[2] = { gainRuns, gainRuns + length };
        const SampleType* detectors[2] = { inputs[0] + start, numChannels > 1 ? inputs[1] + start : nullptr };

        bool unity;

        if (numChannels == 2) [[likely]]
        {
            // The pair's followers first: a run whose every level is quiet (a
            // limiter stage between peaks) then needs nothing but that check.
            double followed[2 * run];
            double* followedRuns[2] = { followed, followed + length };

            if (start == 0 && followedFirst != nullptr)
            {
                followedRuns[0] = followedFirst[0];
                followedRuns[1] = followedFirst[1];
            }
            else
            {
                followPairRun (detectors, followedRuns, length);
            }

            const auto law = currentGainLaw();

            if (law.allQuiet (followedRuns[0], length) && law.allQuiet (followedRuns[1], length))
            {
                lastGain = 1.0f;
                unity = true;
            }
            else
            {
                const FollowerTrace stepped { followedRuns, nullptr };
                unity = computeGains<Followers::stepped> (nullptr, gains, nullptr, 2, length, &stepped, true);
            }
        }
        else
        {
            unity = computeGains<Followers::own> (detectors, gains, nullptr, numChannels, length, nullptr, true);
        }

        // Gains of exactly 1 leave every sample as it is, and are not noted.
        if (unity)
        {
            for (int c = 0; c < numChannels; ++c)
                if (outputs[c] != inputs[c])
                    std::copy (inputs[c] + start, inputs[c] + start + length, outputs[c] + start);

            continue;
        }

        for (int c = 0; c < numChannels; ++c)
            applied.apply (inputs[c] + start, gains[c], outputs[c] + start, length);
    }

    double largestReduction = applied.cut ? 100.0 : 0.0;

    // A gain that moved and lies above 0: then both extremes are such gains.
    if (applied.highest > SampleType (0))
    {
        const auto lowest = (double) applied.lowest, highest = (double) applied.highest;
        const auto reductionOf = [] (double gain) { return std::abs (20.0 * std::log10 (gain)); };

        // Both on one side of 1 and clearly apart: the farther one's logarithm
        // is the larger, the rounding of either being far smaller than their
        // difference, so the nearer one's is not taken.
        constexpr auto clearlyApart = 1.0 - 1.0e-6;
        double reduction;

        if (highest <= 1.0 && lowest < highest * clearlyApart)
            reduction = reductionOf (lowest);
        else if (lowest >= 1.0 && lowest < highest * clearlyApart)
            reduction = reductionOf (highest);
        else
            reduction = std::max (reductionOf (lowest), reductionOf (highest));

        largestReduction = std::max (largestReduction, reduction);
    }

    updateReadout (largestReduction);
}

template <typename SampleType>
bool MCompressor<SampleType>::followsLike (MCompressor& other) noexcept
{
    for (auto* compressor : { this, &other })
        compressor->takeSettings();

    return ballistics.followsLike (other.ballistics);
}

template <typename SampleType>
double MCompressor<SampleType>::followerLevel (int channel, SampleType x) noexcept
{
    takeSettings();

    return (double) ballistics.processSample (channel, x);
}

template <typename SampleType>
CompressorGainLaw MCompressor<SampleType>::currentGainLaw() noexcept
{
    const double threshold = thresholdDb, knee = kneeDb;

    // A change of 0 dB is a gain of exactly 1 through every step of gainOf,
    // so quiet levels skip the logarithms and powers.
    return { threshold, knee, ratioInverse, quiet.levelFor (threshold, (float) (knee * 0.5)), rangeDb < 0.0 };
}

template <typename SampleType>
bool MCompressor<SampleType>::gainChangeDb (double e, const CompressorGainLaw& law, float& changeDb,
                                            double& levelDb) noexcept
{
    if (law.isQuiet (e))
        return false;

    // Through the active kernel, so that a level taken here (where another
    // compressor's trace left it out) is the one this compressor's own run
    // would have taken.
    if (std::isnan (levelDb))
        EngineKernels::active().decibels (&e, &levelDb, 1);

    return law.changes (e, levelDb, changeDb);
}

template <typename SampleType>
void MCompressor<SampleType>::decibelsApart (const EngineKernels& kernels, double* const* levels,
                                             double* const* decibels, const bool* quiet, bool quietOnesRead,
                                             int numChannels, int length) noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        if (! quiet[c])
            kernels.decibels (levels[c], decibels[c], length);
        else if (quietOnesRead)
            std::fill (decibels[c], decibels[c] + length, std::numeric_limits<double>::quiet_NaN());
    }
}

template <typename SampleType>
void MCompressor<SampleType>::changesRetaken (const EngineKernels& kernels, const CompressorGainLaw& law,
                                              const double* levels, double* taken, float* changes, bool* changing,
                                              int count) noexcept
{
    // Where a level in dB the law needs was left out (by another
    // compressor's law, or a NaN level), the run's levels are taken here as
    // a run of its own would take them.
    kernels.decibels (levels, taken, count);
    law.changesOf (levels, taken, changes, changing, count);
}

template <typename SampleType>
void MCompressor<SampleType>::changesApart (const EngineKernels& kernels, const CompressorGainLaw& law,
                                            double* const* levels, double* const* decibels, double* const* taken,
                                            float* const* changes, bool* const* changing, const bool* quietRun,
                                            int numChannels, int length) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        if (! quietRun[c] && ! law.changesOf (levels[c], decibels[c], changes[c], changing[c], length))
            changesRetaken (kernels, law, levels[c], taken[c], changes[c], changing[c], length);
}

template <typename SampleType>
bool MCompressor<SampleType>::gainsApart (const EngineKernels& kernels, const float* const* changes,
                                          const bool* const* changing, const bool* quietRun, SampleType* const* gains,
                                          float* const* levels, int start, int numChannels, int length) noexcept
{
    bool allUnity = true;

    for (int c = 0; c < numChannels; ++c)
    {
        // What the kernel gives where nothing changes: a gain of 1 at 0 dB.
        if (quietRun[c])
        {
            std::fill (gains[c] + start, gains[c] + start + length, SampleType (1));

            if (levels != nullptr)
                std::fill (levels[c] + start, levels[c] + start + length, 0.0f);

            continue;
        }

        allUnity = false;
        kernels.gains (changes[c], changing[c], rangeDb, gains[c] + start, levels != nullptr ? levels[c] + start : nullptr,
                       length);
    }

    return allUnity;
}

template <typename SampleType>
SampleType MCompressor<SampleType>::gainOf (float changeDb, float* level) const noexcept
{
    const bool changing = true;
    double gain;
    EngineKernels::active().gains (&changeDb, &changing, rangeDb, &gain, level, 1);
    return (SampleType) gain;
}

template <typename SampleType>
float MCompressor<SampleType>::levelOfGain (float gain) noexcept
{
    // Exactly what the logarithm gives for a gain of 1, without it.
    if (gain == 1.0f)
        return 0.0f;

    if (gain <= 0.0f)
        return -100.0f;

    return std::max (20.0f * std::log10 (gain), -100.0f);
}

template <typename SampleType>
void MCompressor<SampleType>::stepReadout (int numSamples) noexcept
{
    // A ramp at rest stays where it is.
    if (! gainReductionDb.isSmoothing())
        return;

    // A local copy stays in registers; the member would go through memory at
    // every step.
    auto ramp = gainReductionDb;

    for (int i = 0; i < numSamples; ++i)
        ramp.getNextValue();

    gainReductionDb.takeStepsOf (ramp);
}

template <typename SampleType>
void MCompressor<SampleType>::updateReadout (double largestReduction) noexcept
{
    if (largestReduction > gainReductionDb.getCurrentValue())
        gainReductionDb.setCurrentAndTargetValue (largestReduction);
    else
        gainReductionDb.setTargetValue (largestReduction);
}

template class MCompressor<double>;
