#pragma once

#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "dsp/MCompressor.h"
#include "dsp/MLimiter.h"
#include "dsp/MSIIR.h"
#include "dsp/M_OS.h"
#include "dsp/R752.h"
#include "dsp/RIZ5500.h"
#include "dsp/Soul.h"
#include "dsp/Stk.h"
#include "processor/DriftSource.h"

/** One processing section: conditions a detector signal, compresses the main
    signal from it, and colours the result with drifting equaliser bands and
    optional saturation, oversampled when asked.

    The processor runs two of them, "processor1" on the main signal and
    "processor2" on a copy of the first one's output; they differ only where the
    code looks at the name or the section index.
*/
class SubProcessor : public juce::MultiTimer
{
public:
    enum SubProcessorParams
    {
        ScSw = 0,
        RatioFeel = 1,
        ScHpfFeel = 2,
        LookAhead = 3,
        Threshold = 4,
        Ratio = 5,
        Attack = 6,
        Release = 7,
        Knee = 8,
        Dynamics = 9,
        ScHpf = 10,
        // 11 is a retired entry that stores nothing and does nothing.
        OsSw = 12,
        OsType = 13,
        Psi = 14,
        Link = 15,
        SoulSw = 16,
        SubSw = 17
    };

    static constexpr int numParams = 18;

    SubProcessor (stk::Stk& sharedContext, juce::String sectionName);
    ~SubProcessor() override;

    void prepareToPlay (juce::dsp::ProcessSpec newSpec);
    void parameterChanged (SubProcessorParams which, float value);

    /** Processes main in place; sidechain is only read and must have main's
        channel count and at least its length. With outputHeard false the
        caller drops what main holds afterwards: the section then keeps every
        state and meter as it would, but may leave main without its gains. */
    void process (juce::AudioBuffer<double>& main, juce::AudioBuffer<double>& sidechain, bool outputHeard = true);

    /** For a block the section sits out: its look-ahead rings and oversampler
        start from silence when they next run. */
    void skipBlock() noexcept;

    /** Called on the second section before the first one runs a block: from
        here to its own next process, this section takes the first one's
        follower levels instead of building and following a detector of its
        own, where that gives the very same levels: the same side-chain block,
        the same detector settings and states, the same follower settings and
        states. Anything apart, and it computes its own. */
    void lookAtDetectorOf (SubProcessor& first) noexcept;

    void timerCallback (int) override {}

    /** Meter readings in positive dB, safe to read from any thread. */
    double getGainReductionLeft() const noexcept { return grMeterLeftValue.load (std::memory_order_relaxed); }
    double getGainReductionRight() const noexcept { return grMeterRightValue.load (std::memory_order_relaxed); }
    double getGainReductionMean() const noexcept { return grMeterMeanValue.load (std::memory_order_relaxed); }

    /** The Dynamics limiter's two stage readouts summed, as of the last block; any thread. */
    float getDynamicsLimiterReductionDb() const noexcept { return dynamicsReductionDb.load (std::memory_order_relaxed); }

    //==============================================================================
    std::array<std::atomic<float>, numParams> paramValues;
    juce::String name;
    juce::dsp::ProcessSpec spec {};

    /** The prepared channel count, for readers on other threads (the meters). */
    std::atomic<juce::uint32> preparedChannels { 0 };
    std::uint64_t lastRatioDriftMs = 0, lastPeak800DriftMs = 0, lastPeak2520DriftMs = 0;
    std::unique_ptr<MCompressor<double>> compressor;
    std::unique_ptr<MLimiter<double>> dynamicsLimiter;
    juce::AudioBuffer<double> detectorBuffer;
    juce::AudioBuffer<double> bandBuffer666, bandBuffer2530;
    Soul outputSoul;
    float diffCutoffHz = 20.0f;
    stk::Stk& context;
    std::unique_ptr<R_752> diffClipLower, diffClipUpper, diffStageLower, diffStageUpper;
    float diffGain = 1.0f;
    std::unique_ptr<MSIIR> scHighPass;
    std::unique_ptr<MSIIR> scBand666, scBand2530;
    std::unique_ptr<MSIIR> scHighShelf700;
    std::unique_ptr<MSIIR> scLowShelf9000;
    std::unique_ptr<MSIIR> scHighShelf45;
    std::unique_ptr<MSIIR> scPeak45;
    std::unique_ptr<MSIIR> driftPeak800, driftPeak2520;
    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> grMeterLeft, grMeterRight, grMeterMean;
    int channelCount = 1;
    int sectionIndex = 0;
    RIZ5500<double> txtrBand { "TXTR", RIZ5500<double>::DriftClock::owner };
    RIZ5500<double> txhpBand { "TXHP", RIZ5500<double>::DriftClock::owner };
    Soul inputSoul;
    std::unique_ptr<R_752> inputSaturator;
    std::unique_ptr<M_OS> oversampler;
    /** The section's own share of the reported latency; written by whichever
        thread re-applies "OS SW" or "OS Type", read by the processor's
        latency update on another. */
    std::atomic<float> latencySamples { 0.0f };

    // Written by the editor's enable switches while audio runs.
    std::atomic<int> scHpfEnabled { 1 }, linkEnabled { 1 }, dynamicsEnabled { 1 };

    DriftSource driftSource;

private:
    // The detector's filters, in the order of the two sections' comparisons.
    const std::array<MSIIR*, 7> detectorFilterList { scHighPass.get(), scBand666.get(), scBand2530.get(),
                                                     scHighShelf700.get(), scHighShelf45.get(),
                                                     scLowShelf9000.get(), scPeak45.get() };

    friend class SubProcessorSeam;

    struct BlockLevels
    {
        double left = 0.0, right = 0.0;
    };

    bool isOn (SubProcessorParams which) const noexcept { return stored (which) != 0.0f; }
    float stored (SubProcessorParams which) const noexcept { return paramValues[(size_t) which].load(); }

    void applySideChainHighPass (float position);
    void applyLatencyRule();

    void runBands (juce::AudioBuffer<double>& main) noexcept;
    void runInputSaturation (juce::AudioBuffer<double>& main) noexcept;
    void runDrifts() noexcept;
    void buildDetector (const juce::AudioBuffer<double>& sidechain) noexcept;
    void linkDetector() noexcept;

    /** buildDetector and linkDetector in one pass over a stereo side-chain,
        with scPeak45 after them when withPeak; false, where that cannot be
        done, before anything is filtered. */
    bool buildDetectorInOnePass (const juce::AudioBuffer<double>& sidechain, bool withPeak) noexcept;
    BlockLevels compressDirect (juce::AudioBuffer<double>& main) noexcept;
    [[gnu::cold, gnu::noinline]] void sizeGainBuffers (int numChannels, int numSamples) noexcept;
    BlockLevels meterTracedGains (int numChannels, int numSamples) noexcept;
    BlockLevels compressWithLookAhead (juce::AudioBuffer<double>& main) noexcept;
    void computeGains (int numChannels, int numSamples, float* const* levels) noexcept;
    // The levels apart: a pair passed whole is stored and read back as one
    // register, a load that waits for its two stores to land.
    void updateMeters (double left, double right, int numSamples) noexcept;
    void runPostChain (juce::AudioBuffer<double>& main);
    void processOversampled (juce::dsp::AudioBlock<double>& block) noexcept;
    void saturateDifference (juce::dsp::AudioBlock<double>& block) noexcept;

    // The compressor's gain for every sample of a block, and its meter level.
    juce::AudioBuffer<double> blockGains;
    juce::AudioBuffer<float> gainLevels;

    // Detector sharing: the second section keeps a pointer to the first while
    // it may take its levels; the first traces its follower levels when asked.
    bool detectorLimiterRuns() const noexcept;
    bool sideChainHighPassRuns() const noexcept;
    bool detectorLinkRuns() const noexcept;
    bool detectsLike (SubProcessor& first) noexcept;
    bool detectorFiltersLike (SubProcessor& first) noexcept;
    bool detectorFiltersStill (const SubProcessor& first) const noexcept;
    [[gnu::cold, gnu::noinline]] bool compareDetectorFilters (SubProcessor& first) noexcept;
    bool canTakeTraceOf (const juce::AudioBuffer<double>& sidechain, int numSamples, int numChannels) const noexcept;
    /** The trace of a block of numSamples: each kind's two channels side by
        side, so that the compressors take a pair's run in one kernel call. */
    MCompressor<double>::FollowerTrace followerTrace (int numSamples) noexcept;

    /** After blocks that took the first section's levels: this section's
        detector filters take the states the first one's stand at, which
        are theirs until the first section filters its next block. */
    void takeOwedDetectorStates() noexcept;

    SubProcessor* lender = nullptr;
    SubProcessor* borrowing = nullptr;
    bool traceWanted = false;
    bool borrowedLastBlock = false;
    SubProcessor* detectorStatesOwedBy = nullptr;

    // The two sections' detector filters' change counts summed when they were
    // last compared and found alike.
    std::uint32_t filtersLikeAtChanges = 0;
    bool filtersFoundLike = false;
    const double* currentSideChain = nullptr;
    int sideChainChannels = 0;
    const double* tracedSideChain = nullptr;
    int tracedSamples = 0, tracedChannels = 0;
    juce::AudioBuffer<double> traceLevels, traceDecibels;
    double* traceLevelRuns[2] {};
    double* traceDecibelRuns[2] {};

    // Whether the last block ran the look-ahead rings and the oversampler: one
    // that comes back into the path starts from silence instead of replaying
    // what it held when it was left.
    bool lookAheadInPath = false;
    bool oversamplerInPath = false;
    std::atomic<double> grMeterLeftValue { 0.0 }, grMeterRightValue { 0.0 }, grMeterMeanValue { 0.0 };
    std::atomic<float> dynamicsReductionDb { 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubProcessor)
};
