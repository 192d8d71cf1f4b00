#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <limits>

#include "dsp/CompressorGainLaw.h"
#include "dsp/EngineKernels.h"
#include "dsp/MBallisticsFilter.h"
#include "dsp/MDelayLine.h"
#include "dsp/QuietLevelBound.h"

/** Feed-forward peak compressor with a quadratic soft knee and a 50 dB range.

    Owners either call processSampleAndGetGain per sample with a detector signal
    of their own, or compress a block in place with process. The look-ahead
    rings and delay lines are kept here for the owners to delay audio against
    the gain.

    The setters may run on any thread, the audio thread's ratio drift among
    them, while another thread processes: the settings are atomics, and the
    processing side takes every change over at its next sample.
*/
template <typename SampleType>
class MCompressor
{
public:
    explicit MCompressor (juce::String compressorName);

    void prepare (const juce::dsp::ProcessSpec& newSpec);

    void setThreshold (double newThresholdDb);
    void setRatio (double newRatio);
    void setAttack (double newAttackMs);
    void setRelease (double newReleaseMs);
    void setKnee (double newKneeDb);
    void update();

    /** One detector sample for a channel below the prepared channel count;
        returns the linear gain to apply. */
    SampleType processSampleAndGetGain (int channel, SampleType x) noexcept;

    /** processSampleAndGetGain over a block, sample after sample with the
        channels taken in turn: gains[c][i] receives what it would return for
        detectors[c][i]. levels, when given, receives each gain's meter level
        (levelOfGain of the gain). Leaves lastGain as the last call would.

        The followers step through a run of samples first; the gains, whose
        chains of logarithms and powers do not depend on each other, follow, so
        the processor can overlap them. Settings changed from another thread
        meanwhile are taken up for the next run. */
    void gainsForBlock (const SampleType* const* detectors, SampleType* const* gains, float* const* levels,
                        int numChannels, int numSamples) noexcept;

    /** A block's follower levels per channel and sample, and their levels in
        dB where the gain computer took them (NaN where it did not need them). */
    struct FollowerTrace
    {
        double* const* levels;
        double* const* decibels;
    };

    /** gainsForBlock for at most two channels that also writes the follower
        levels into trace, for another compressor to take up. */
    void gainsForBlockTraced (const SampleType* const* detectors, SampleType* const* gains, float* const* levels,
                              int numChannels, int numSamples, const FollowerTrace& trace) noexcept;

    /** gainsForBlock with the follower levels of another compressor's trace in
        place of this one's followers, which do not move. The same gains as
        gainsForBlock wherever this compressor's followers would have given
        those levels (see followsLike). At most two channels. */
    void gainsFromTrace (const FollowerTrace& trace, SampleType* const* gains, float* const* levels,
                         int numChannels, int numSamples) noexcept;

    /** The lowest and the highest gain of a block, where any sample's gain
        moved from 1. */
    struct GainExtremes
    {
        bool any = false;
        SampleType lowest = SampleType (1), highest = SampleType (1);
    };

    /** What a block whose gains nobody applies shows: its extreme gains, and
        per channel the sum of its gains' meter levels (levelOfGain), added
        in the order of the samples. */
    struct MeterReading
    {
        GainExtremes extremes;
        double levelSums[2] {};
    };

    /** gainsFromTrace for a block whose gains nobody applies: only what its
        meters read and lastGain, as gainsFromTrace would leave them, without
        a power for every sample. Also steps the readout as stepReadout
        (numSamples) would. */
    MeterReading levelsFromTrace (const FollowerTrace& trace, int numChannels, int numSamples) noexcept;

    /** Processing thread only: whether this compressor's followers would give
        the same levels as the other's from the same detector. Takes up any new
        settings of either first. */
    bool followsLike (MCompressor& other) noexcept;

    /** Takes over where the other compressor's followers stand. */
    void takeFollowerStateFrom (const MCompressor& other) noexcept { ballistics.takeStateFrom (other.ballistics); }

    /** What process does for up to two channels, in runs: the followers step
        through a run first and the gains follow, as in gainsForBlock. */
    void compressBlock (const SampleType* const* inputs, SampleType* const* outputs, int numChannels,
                        int numSamples) noexcept;

    /** A gain in dB as the meters count it: single precision, floored at -100. */
    static float levelOfGain (float gain) noexcept;

    /** Steps the readout's ramp as numSamples calls of its getNextValue would. */
    void stepReadout (int numSamples) noexcept;

    /** Takes a block's largest reduction into the readout: a larger one at
        once, a smaller one as the target of the readout's ramp. Owners that
        drive processSampleAndGetGain themselves call it once per block. */
    void updateReadout (double largestReduction) noexcept;

    /** Compresses the prepared channels of the block in place, each sample
        being its own detector, and updates the readout. */
    template <typename ProcessContext>
    void process (const ProcessContext& context) noexcept
    {
        const auto& inputBlock = context.getInputBlock();
        auto& outputBlock = context.getOutputBlock();

        if (context.isBypassed)
        {
            if (context.usesSeparateInputAndOutputBlocks())
                outputBlock.copyFrom (inputBlock);

            return;
        }

        const auto numSamples = outputBlock.getNumSamples();
        const auto numChannels = std::min ((size_t) spec.numChannels, std::min (inputBlock.getNumChannels(), outputBlock.getNumChannels()));

        if (numChannels <= 2)
        {
            const SampleType* inputs[2] {};
            SampleType* outputs[2] {};

            for (size_t ch = 0; ch < numChannels; ++ch)
            {
                inputs[ch] = inputBlock.getChannelPointer (ch);
                outputs[ch] = outputBlock.getChannelPointer (ch);
            }

            compressBlock (inputs, outputs, (int) numChannels, (int) numSamples);
            return;
        }

        double largestReduction = 0.0;

        for (size_t i = 0; i < numSamples; ++i)
        {
            gainReductionDb.getNextValue();

            for (size_t ch = 0; ch < numChannels; ++ch)
            {
                const auto x = inputBlock.getChannelPointer (ch)[i];
                const auto gain = processSampleAndGetGain ((int) ch, x);
                outputBlock.getChannelPointer (ch)[i] = x * gain;

                // A gain of exactly 1 reduces by 0 dB, which never raises the largest.
                if (gain != SampleType (1))
                {
                    const auto reduction = std::abs (gain > SampleType (0) ? 20.0 * std::log10 ((double) gain) : -100.0);
                    largestReduction = std::max (largestReduction, reduction);
                }
            }
        }

        updateReadout (largestReduction);
    }

    /** The readout's ramp. Steps taken on a copy, which stays in registers,
        are written back field by field: a whole copy goes out through the
        stack in wide loads that wait for the narrow stores before them. */
    struct ReadoutRamp : juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear>
    {
        /** Where `stepped`, a copy of this ramp stepped since, now stands. */
        void takeStepsOf (const ReadoutRamp& stepped) noexcept
        {
            currentValue = stepped.currentValue;
            countdown = stepped.countdown;
        }
    };

    float lastGain = 0.0f;
    ReadoutRamp gainReductionDb;
    MBallisticsFilter<SampleType> ballistics;
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    std::atomic<double> ratioInverse { 1.0 };
    std::atomic<double> thresholdDb { 0.0 };
    std::atomic<double> ratio { 1.0 };
    std::atomic<double> attackMs { 1.0 };
    std::atomic<double> releaseMs { 100.0 };
    std::atomic<double> kneeDb { 0.0 };
    double rangeDb = 50.0;
    juce::AudioBuffer<SampleType> lookAheadBuffer;
    juce::AudioBuffer<SampleType> gainDelayBuffer;
    int lookAheadSamples = 0;
    int lookAheadWritePosition = 0;
    int gainDelayWritePosition = 0;
    MDelayLine lookAheadDelay1;
    MDelayLine lookAheadDelay2;
    juce::String name;

private:
    void applySettings() noexcept;

    // Settings handed over since the last look are applied once, here, on the
    // processing side; the relaxed load keeps the common case to one read.
    void takeSettings() noexcept
    {
        if (settingsChanged.load (std::memory_order_relaxed) && settingsChanged.exchange (false, std::memory_order_acquire)) [[unlikely]]
            applySettings();
    }

    /** The follower step of processSampleAndGetGain, after taking up any new settings. */
    double followerLevel (int channel, SampleType x) noexcept;

    /** The gain law of the current settings. */
    CompressorGainLaw currentGainLaw() noexcept;

    /** The gain computer on a follower level: false where the gain is exactly
        1, else true with the gain change in dB. levelDb, when not NaN, is the
        level's value in dB already taken; when NaN and needed, it is taken and
        stored there. */
    bool gainChangeDb (double level, const CompressorGainLaw& law, float& changeDb, double& levelDb) noexcept;

    enum class Followers
    {
        own,
        traced,
        fromTrace,
        // Followed by the caller, their levels given as a trace's are.
        stepped
    };

    // compressBlock's run; a pair's block of at most one run is decided here
    // when every level is quiet, and goes to compressRuns otherwise, the
    // first run's follower levels then in followedFirst.
    static constexpr int compressRun = 64;

    [[gnu::noinline]] void compressRuns (const SampleType* const* inputs, SampleType* const* outputs, int numChannels,
                                         int numSamples, double* const* followedFirst) noexcept;

    /** The followers of a pair stepped through a run, settings handed over
        meanwhile taken up between steps. */
    void followPairRun (const SampleType* const* detectors, double* const* levels, int numSamples) noexcept;

    /** With gains null, only levels and the changes' extremes (below) are
        written; levels must then be given. True where gains were written and
        every one is exactly 1; with unityUnread, a single run whose every gain
        is exactly 1 is not written at all (its caller then reads none). */
    template <Followers followers>
    bool computeGains (const SampleType* const* detectors, SampleType* const* gains, float* const* levels,
                       int numChannels, int numSamples, const FollowerTrace* trace, bool unityUnread = false) noexcept;

    // computeGains' runs: onePairRun where there are two channels and one run.
    static constexpr int pairRun = 64;

    template <Followers followers, bool onePairRun>
    [[gnu::always_inline]] inline bool gainsInRuns (const SampleType* const* detectors, SampleType* const* gains,
                                                    float* const* levels, int numChannels, int numSamples,
                                                    const FollowerTrace* trace, bool unityUnread) noexcept;

    template <Followers followers>
    [[gnu::noinline]] bool gainsInRunsApart (const SampleType* const* detectors, SampleType* const* gains,
                                             float* const* levels, int numChannels, int numSamples,
                                             const FollowerTrace* trace, bool unityUnread) noexcept;

    // A block without gains: the meter levels of a run added to levelSums,
    // its extremes noted in gainExtremes, or (where the kernels give levels
    // alone) in the changes below, a change deeper than the range counting
    // as minus infinity; the readout stepped over the run.
    [[gnu::noinline]] void noteLevels (const EngineKernels& kernels, const float* const* changes,
                                       const bool* const* changing, int numChannels, int length) noexcept;

    /** noteLevels for a pair where the kernels give levels alone, which
        computeGains calls in its place: the one form a call at the usual
        settings runs. */
    void notePairLevels (const float* const* changes, const bool* const* changing, int length) noexcept;

    GainExtremes gainExtremes;
    double levelSums[2] {};
    bool anyChange = false, lastChanging = false;
    float lowestChange = 0.0f, highestChange = 0.0f, lastChange = 0.0f;

    // computeGains' steps for channels whose runs do not lie side by side,
    // or where a run is quiet, out of line: the usual pair never runs them.
    [[gnu::noinline]] static void decibelsApart (const EngineKernels& kernels, double* const* levels,
                                                 double* const* decibels, const bool* quiet, bool quietOnesRead,
                                                 int numChannels, int length) noexcept;
    [[gnu::noinline]] static void changesRetaken (const EngineKernels& kernels, const CompressorGainLaw& law,
                                                  const double* levels, double* taken, float* changes,
                                                  bool* changing, int count) noexcept;
    [[gnu::noinline]] static void changesApart (const EngineKernels& kernels, const CompressorGainLaw& law,
                                                double* const* levels, double* const* decibels,
                                                double* const* taken, float* const* changes, bool* const* changing,
                                                const bool* quietRun, int numChannels, int length) noexcept;
    // True where every gain written is exactly 1.
    [[gnu::noinline]] bool gainsApart (const EngineKernels& kernels, const float* const* changes,
                                       const bool* const* changing, const bool* quietRun, SampleType* const* gains,
                                       float* const* levels, int start, int numChannels, int length) noexcept;

    /** The rest of processSampleAndGetGain: the gain of a change in dB, with
        its meter level when level is not null. */
    SampleType gainOf (float changeDb, float* level) const noexcept;

    // Follower levels below its bound compress by exactly 0 dB.
    QuietLevelBound quiet;

    // Raised by update after it has applied the settings. Two setters on
    // different threads may cross and leave an older ratio or time applied;
    // the processing side then applies the stored settings once more.
    std::atomic<bool> settingsChanged { false };
};
