#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <initializer_list>
#include <limits>

#include "dsp/MCompressor_v2.h"
#include "dsp/MSIIR.h"
#include "dsp/StereoBiquad.h"

/** One-band dynamic equaliser: a peak filter on the main signal whose gain is
    the static gain moved by at most 3 dB by two detector compressors listening
    to a band-limited copy of the side-chain. The move is made once per block
    and shapes the next block. */
class R33
{
public:
    enum R33Params
    {
        peakOn = 0,
        peakFrequency,
        peakQ,
        peakGainDb,
        gainDirection,
        detectorThreshold,
        detectorAttack,
        detectorRelease,
        detectorRatio,
        detectorKnee,
        detectorLowPass,
        detectorHighPass,
        listen,
        numParams
    };

    R33();
    ~R33();

    void prepare (juce::dsp::ProcessSpec newSpec);

    /** Stores the value and applies it at once, on the calling thread. */
    void parameterChanged (R33Params param, float value);

    /** The side-chain is filtered in a working copy; the caller's buffer is never changed. */
    void process (juce::AudioBuffer<double>& main, const juce::AudioBuffer<double>& sideChain) noexcept;

    /** process in three steps, so that the detectors of several equalisers can
        follow side by side: beginBlock filters main and the side-chain copy,
        detectTogether runs the detectors of the given equalisers, endBlock
        sets the gains for the next block (and listens). */
    void beginBlock (juce::AudioBuffer<double>& main, const juce::AudioBuffer<double>& sideChain) noexcept;
    static void detectTogether (std::initializer_list<R33*> equalisers) noexcept;
    void endBlock (juce::AudioBuffer<double>& main) noexcept;

    /** first.beginBlock and then second.beginBlock on a stereo main, each
        with a copy of main as it reaches that equaliser for its side-chain,
        in one pass: every sample goes through all six filters before the
        next. The same samples. Returns false, before anything is filtered,
        where a filter is bypassed or gliding or the block does not fit. */
    static bool beginInSeries (R33& first, R33& second, juce::AudioBuffer<double>& main) noexcept;

    /** Whether endBlock replaces main with the side-chain. */
    bool listens() const noexcept { return params[listen].load() != 0.0f; }

    std::atomic<float> params[numParams];
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    MSIIR peakFilter { MSIIR::peak };
    MSIIR lowPassFilter { MSIIR::lowPass };
    MSIIR highPassFilter { MSIIR::highPass };
    MCompressor_v2<double> detector1;
    MCompressor_v2<double> detector2;

private:
    void listenIfAsked (juce::AudioBuffer<double>& main) noexcept;

    /** Gathers the three filters' targets for the pass in series again
        where any filter's response may have changed since they were. */
    void keepPairTargets() noexcept;
    [[gnu::cold, gnu::noinline]] void gatherPairTargets() noexcept;

    /** beginInSeries's readiness, asked of every filter: whether the pass may
        run, having taken any response handed over. Notes the equalisers whose
        filters all stood ready as they were. */
    [[gnu::noinline]] static bool askReadyInSeries (R33& first, R33& second, unsigned int firstChanges,
                                                    unsigned int secondChanges) noexcept;

    juce::AudioBuffer<double> sideChainWork;
    int blockChannels = 0, blockSamples = 0;

    // The peak filter's count of designs after endBlock last made one, while
    // no other design could have been handed over since it read the fields.
    unsigned int peakDesignsSeen = 0;
    bool peakDesignSeen = false;

    // The last level in dB each side's gain was taken for, and that gain:
    // a level that holds still (a detector at rest) takes no power.
    struct HeldGain
    {
        float db = std::numeric_limits<float>::quiet_NaN();
        float gain = 0.0f;
    };

    HeldGain heldGains[2];

    // The peak, low-pass and high-pass filters' targets side by side, and
    // the filters' counts of changes when they were gathered.
    vexcore::BiquadPairTargets pairTargets[3];
    std::uint32_t pairChangesSeen[3] {};
    bool pairTargetsGathered = false;

    // Counts the designs handed to the three filters and the peak filter's
    // bypass switched: while it stays where it was when all three last stood
    // ready, landed on their targets with nothing to take, they still do,
    // and their targets are those gathered then.
    std::atomic<unsigned int> filterChanges { 0 };
    unsigned int standingAtChanges = 0;
    bool standingSeen = false;

    JUCE_DECLARE_NON_COPYABLE (R33)
};
