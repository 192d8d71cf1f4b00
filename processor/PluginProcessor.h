#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "dsp/MClipper.h"
#include "dsp/MLimiter.h"
#include "dsp/MSIIR.h"
#include "dsp/M_OS.h"
#include "dsp/MasterGain.h"
#include "dsp/MixUtil.h"
#include "dsp/R33.h"
#include "dsp/R752.h"
#include "dsp/Stk.h"
#include "processor/BandDrifts.h"
#include "processor/ExtraState.h"
#include "processor/Globals.h"
#include "processor/LatencyHandOver.h"
#include "processor/MeterPeakLevel.h"
#include "processor/SharedSmoothedValue.h"
#include "processor/SubProcessor.h"

#include <array>
#include <atomic>
#include <limits>
#include <memory>

class PresetFileWriter;

class PluginProcessor : public juce::AudioProcessor, public juce::AudioProcessorValueTreeState::Listener, public juce::MultiTimer
{
public:
    PluginProcessor();
    ~PluginProcessor() override;

    //==============================================================================
    // What hosts call, through the framework's wrappers.
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;

    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<double>&, juce::MidiBuffer&) override;

    bool supportsDoublePrecisionProcessing() const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // What the browser and the editor ask of the processor besides the host
    // interface; the plug-in's own state outside the parameters is
    // extraState's (below).

    /** True when setStateInformation would take these bytes (the same test it
        makes); changes nothing. Lets a caller report a preset it cannot load. */
    bool acceptsState (const void* data, int sizeInBytes) const;

    /** Writes an entry into the "Default" preset file (the editor's layout
        and default window size). */
    void setDefaultPresetParam (juce::var value, juce::String id, juce::String treeName);

    // Per-control enable flags, selected by the control's parameter identifier
    // (compared ignoring case). Identifiers without a flag read as enabled.
    bool getParam (const juce::String& parameterID) const;
    void setParam (const juce::String& parameterID, int enabled);

    /** Moves the peak levels' fall on by one step of timer 5 per 50 ms since
        the last step, counted when they are read rather than by a timer of
        its own: a fall that nobody reads wakes nothing. From preparation on;
        message thread, before reading the peak levels. */
    void catchUpPeakFall() noexcept;

private:
    // Tests, benchmarks and tools reach the inside through this seam alone.
    friend class PluginProcessorSeam;

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void timerCallback (int timerID) override;

    //==============================================================================
    // Parameter layout
    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    void addToTree (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                    const juce::String& identifier,
                    const juce::String& name,
                    juce::Atomic<float>& mirror,
                    float minimum, float maximum, float interval, float skew,
                    std::function<juce::String (float, int)> valueToText = nullptr,
                    std::function<float (const juce::String&)> textToValue = nullptr);

    //==============================================================================
    // String-keyed extra entries; other floors go through extraState's typed
    // reads and writes.
    void setEXTRAState (juce::var value, juce::String id, juce::String treeName);
    juce::var getEXTRAState (juce::String id, juce::String treeName);
    void setGlobalOption (juce::var value, juce::String id, juce::String treeName, juce::var initialValue);

    //==============================================================================
    // Timers. Timer 0 is the watch for changes that mark the preset as
    // modified (see ExtraState); these hide the MultiTimer calls so that the
    // watch can be seen from any thread without the timer list's lock.
    void startTimer (int timerID, int intervalMilliseconds) noexcept;
    void stopTimer (int timerID) noexcept;

    //==============================================================================
    // Meters: written on the audio thread, read by the editor.
    void calculateLevel (MeterPeakLevel& level, juce::AudioBuffer<double>& buffer, int channel, Globals::LevelType type);
    void io_calRMS (juce::AudioBuffer<double>& buffer, int channel, std::atomic<double>& level,
                    juce::Array<float, juce::DummyCriticalSection, 0>& window, std::atomic<bool>& fresh);

    /** A block's peak and RMS magnitudes of its first two channels (0 for a
        channel it lacks, or for a block marked clear). */
    struct MeterMagnitudes
    {
        double peak[2], rms[2];
    };

    static MeterMagnitudes meterMagnitudesOf (const juce::AudioBuffer<double>& buffer) noexcept;

    /** The same for two channels of numSamples samples, taken in the pass
        that copies them (narrowed, for a single-precision copy). They are
        written where the caller keeps them: a returned copy was read back in
        halves wider than the stores that made it, and each such read stalls. */
    template <typename Sample>
    static void copyMeasuring (const double* left, const double* right, Sample* toLeft, Sample* toRight,
                               int numSamples, MeterMagnitudes& magnitudes) noexcept;

    /** What calculateLevel and io_calRMS give the input and output meters for
        blocks of these magnitudes, with all their logarithms in one call;
        mainChannels counts the main bus's channels that the block has. */
    void showMeterLevels (const MeterMagnitudes& input, const MeterMagnitudes& output, int mainChannels);

    /** The host's "GR" value for a gain reduction in positive dB. */
    static float gainReductionParameterValue (double reductionDb) noexcept;

    /** Blocks of the windowed levels for a maximum block size. */
    static int rmsWindowLengthFor (int maximumBlockSize) noexcept;

    //==============================================================================
    // Audio path: segmentation by "Hammer", the signal chain and the stages that
    // run inside an oversampler.
    // A block whose output goes to a host's single-precision buffer names it:
    // the output is then narrowed straight into it instead of into the block.
    void processSegmentBlockInDouble (juce::AudioBuffer<double>&, juce::MidiBuffer&,
                                      juce::AudioBuffer<float>* narrowOutput = nullptr);
    void processBlockInDouble (juce::AudioBuffer<double>&, juce::MidiBuffer&,
                               juce::AudioBuffer<float>* narrowOutput = nullptr);
    void processOutGain (juce::dsp::AudioBlock<double>&);
    void processBWLimiter (juce::dsp::AudioBlock<double>&);
    void processClipper (juce::dsp::AudioBlock<double>&);

    //==============================================================================
    // Shared by the sections and the saturators; 44100 Hz until the host prepares.
    stk::Stk sampleRateContext;

    juce::StringArray parameterIds;

public:
    // Mirrors: the last value of every parameter, read by the audio path. Their
    // initial values are the parameter defaults the layout takes. The editor
    // reads two: the meters rest while bypassed, and the input trim moves the
    // input meter's trimmed strip.
    // clang-format off
    juce::Atomic<float> bypassMirror        { 0.0f };
    juce::Atomic<float> txInMirror          { 0.0f };

private:
    juce::Atomic<float> infoDumpMirror      { 0.0f };
    juce::Atomic<float> phaseMirror         { 0.0f };
    juce::Atomic<float> osMirror            { 0.0f };
    juce::Atomic<float> osTypeMirror        { 0.0f };
    juce::Atomic<float> scMirror            { 0.0f };
    juce::Atomic<float> lookAheadMirror     { 0.0f };
    juce::Atomic<float> ratioFeelMirror     { 1.0f };
    juce::Atomic<float> scHpfFeelMirror     { 1.0f };
    juce::Atomic<float> overDriveMirror     { 0.0f };
    juce::Atomic<float> thresholdMirror     { -10.0f };
    juce::Atomic<float> ratioMirror         { 2.0f };
    juce::Atomic<float> attackMirror        { 7.0f };
    juce::Atomic<float> releaseMirror       { 13.0f };
    juce::Atomic<float> kneeMirror          { 0.0f };
    juce::Atomic<float> dynamicsMirror      { 0.0f };
    juce::Atomic<float> trimOutMirror       { 0.0f };
    juce::Atomic<float> biasMirror          { 0.0f };
    juce::Atomic<float> mixMirror           { 0.0f };
    juce::Atomic<float> makeupMirror        { 0.0f };
    juce::Atomic<float> scHpfMirror         { 0.0f };
    juce::Atomic<float> psiMirror           { 0.0f };
    juce::Atomic<float> linkMirror          { 100.0f };
    juce::Atomic<float> linkStepMirror      { 1.0f };
    juce::Atomic<float> grMirror            { 0.0f };
    juce::Atomic<float> soulMirror          { 0.0f };
    juce::Atomic<float> limiterModeMirror   { 1.0f };
    juce::Atomic<float> limiterThrMirror    { -1.0f };
    juce::Atomic<float> limiterRlsMirror    { 4.0f };
    juce::Atomic<float> clipperKneeMirror   { 0.0f };
    juce::Atomic<float> hissMirror          { 1.0f };
    juce::Atomic<float> hammerMirror        { 0.0f };
    juce::Atomic<float> stepContMirror      { 1.0f };
    juce::Atomic<float> subMirror           { 0.0f };
    // clang-format on

public:
    // The editor lays its panel out against this height and stores the
    // layout's own in it, so that a reopened editor keeps the layout.
    double designHeight = 100.0;

private:
    juce::String wrapperTypeName;

public:
    juce::File presetsFolder;

private:
    std::unique_ptr<PresetFileWriter> presetFileWriterHolder;

public:
    /** Writes into the preset files off the message thread: options chosen in
        the editor, the Default preset's edits, the start-up upkeep. Held apart
        so that this header needs none of presets/. */
    PresetFileWriter& presetFileWriter;

private:
    juce::Array<juce::File, juce::DummyCriticalSection, 0> presetFiles;

    juce::UndoManager undoManager;

public:
    // The editor's attachments hold the parameter tree.
    juce::AudioProcessorValueTreeState apvts;

private:
    // The latency reaches the host from the message thread only.
    LatencyHandOver latencyHandOver { apvts.state, [this] { setLatencySamples (computeLatency()); } };

public:
    /** The plug-in's own state outside the parameters: entries, modified
        mark, A/B slots and the notices to the host. */
    ExtraState extraState { *this, apvts, undoManager, *this };

private:
    juce::AudioBuffer<double> bypassBuffer;
    juce::dsp::ProcessSpec processSpec { 44100.0, 512, 2 };

public:
    /** processSpec's channel count for readers on other threads (the meters):
        a host may prepare while the editor polls. */
    std::atomic<juce::uint32> preparedChannels { 2 };

private:
    juce::AudioBuffer<double> mainBuffer;

public:
    // The two processing sections: the second works on a copy of the first's
    // output, which replaces the signal only while OverDrive is active. The
    // editor's gain-reduction meters read them.
    SubProcessor subProcessor1 { sampleRateContext, "processor1" };
    SubProcessor subProcessor2 { sampleRateContext, "processor2" };

private:
    // The sections' bands drift as blocks are processed, on the drift clock.
    BandDrifts bandDrifts;

    // Bias-driven output saturation.
    std::unique_ptr<R_752> outputSaturator = std::make_unique<R_752> (sampleRateContext);

    // Gains: input and output trim, Bias boost and cut around the output
    // saturator, make-up.
    std::unique_ptr<MasterGain> txInGain = std::make_unique<MasterGain>();
    std::unique_ptr<MasterGain> outGain = std::make_unique<MasterGain>();
    std::unique_ptr<MasterGain> biasBoostGain = std::make_unique<MasterGain>();
    std::unique_ptr<MasterGain> biasCutGain = std::make_unique<MasterGain>();
    std::unique_ptr<MasterGain> makeupGain = std::make_unique<MasterGain>();

    std::unique_ptr<DSPMixer> dryWetMixer = std::make_unique<DSPMixer>();

    // Low-pass applied above 48 kHz.
    MSIIR outputLowPass { MSIIR::lowPass };

public:
    // Meters. The audio thread writes them, timer 5's steps make the peaks fall
    // (see catchUpPeakFall), the editor reads them and takes the windowed
    // levels (resetting them).
    float meterFloor = -60.0f;
    std::array<MeterPeakLevel, 2> inputPeakLevels;
    std::array<MeterPeakLevel, 2> outputPeakLevels;
    std::atomic<double> inputRms[2] { { -60.0 }, { -60.0 } };
    std::atomic<double> outputRms[2] { { -60.0 }, { -60.0 } };
    double rmsLastShown[4] { -90.0, -90.0, -90.0, -90.0 };
    std::atomic<bool> rmsFresh[4] { { false }, { false }, { false }, { false } };
    float rmsResetValue = -60.0f;

    // Output-stage gain reduction in positive dB, shown by the editor.
    SharedSmoothedValue outputGrSmoother { 0.0 };

private:
    juce::Array<float, juce::DummyCriticalSection, 0> rmsWindows[4];
    int rmsWindowLength = 8;

    // Oversampling hosts of the output saturator and of the limiter or clipper.
    M_OS outputOversampler;
    M_OS limiterOversampler;

    // Dynamic equalisers around 130 Hz and 6 kHz.
    R33 lowDynamicEq;
    R33 highDynamicEq;

    juce::AudioBuffer<double> sidechainBuffer;

    std::unique_ptr<MLimiter<double>> outputLimiter = std::make_unique<MLimiter<double>>();
    std::unique_ptr<MClipper> outputClipper = std::make_unique<MClipper>();

    // The hiss layer. Mode 4 is the one in use.
    float hissMode = 4.0f;
    std::unique_ptr<juce::dsp::StateVariableTPTFilter<double>> hissSvf = std::make_unique<juce::dsp::StateVariableTPTFilter<double>>();
    std::unique_ptr<MSIIR> hissFilter = std::make_unique<MSIIR> (MSIIR::highPass);
    double hissFrequency = 60.0;
    std::unique_ptr<R_752> hissSaturator = std::make_unique<R_752> (sampleRateContext);
    double hissVolume = 0.04;
    double hissLevelDb = -91.9;
    double hissGainDb = std::numeric_limits<double>::quiet_NaN(), hissGain = 0.0; // hissLevelDb's gain

    // Per-control enable flags (see getParam / setParam); read by the audio path.
    std::atomic<int> scHpfEnabled { 1 };
    std::atomic<int> overDriveEnabled { 1 };
    std::atomic<int> linkEnabled { 1 };
    std::atomic<int> trimEnabled { 1 };
    std::atomic<int> dynamicsEnabled { 1 };
    std::atomic<int> biasEnabled { 1 };
    std::atomic<int> mixEnabled { 1 };

public:
    // The theme the editor shows, kept here so that a reopened editor shows it.
    int theme = 0;

private:
    // Bias in dB. The routing hands it new targets; the audio path advances it.
    SharedSmoothedValue biasSmoother { 0.0 };

    // The Bias the boost and cut gains' targets and the output saturator's
    // volume were last set for; none at first and after preparing.
    float biasOfGains = std::numeric_limits<float>::quiet_NaN();

    // The wet share the routing last handed the dry/wet mixer.
    std::atomic<double> wetMixProportion { 1.0 };

    std::atomic<int>* enableFlagFor (const juce::String& parameterID) noexcept;

    // Routing helpers: a re-applied parameter passes through parameterChanged
    // again with its mirror's value.
    void reapply (const juce::String& id, const juce::Atomic<float>& mirror);
    void applyBias();

    // Each value derived from several settings is recomputed from their
    // mirrors in one place, whichever setting moved and on whichever thread.
    void refreshLink();
    void refreshAttack();
    void refreshRelease();
    void refreshRatios();
    void refreshOversampling();

    /** parameterChanged, for a new value or for a re-application of the value
        the parameter's mirror holds. */
    void route (const juce::String& id, float newValue, bool fromMirror);
    void applyThreshold (float v);
    void prepareDynamicEqualisers();
    void prepareHissLayer();
    void prepareHissSaturator();
    void applyMix();
    void toSections (SubProcessor::SubProcessorParams entry, float v);
    void applyLimiterThreshold (float v);
    void applyLimiterRelease (float v);
    void updateLatency();

    /** The latency the settings call for, from the mirrors and the blocks' own shares. */
    int computeLatency() const noexcept;

    /** OverDrive is in the signal path only while its value and its enable
        flag are both on; the latency and the alignment lines follow this. */
    bool overDriveInPath() const noexcept;
    void prepareOutputLimiter();
    void publishGainReduction();
    void fallPeakLevels (int ticks) noexcept;

    // Where the peaks' fall stands on the millisecond counter; set by preparation.
    std::atomic<std::uint32_t> peakFallFromMs { 0 };
    std::atomic<bool> peakFallRuns { false };

    std::atomic<bool> replayingParameters { false };

    juce::ValueTree restorableState (const void* data, int sizeInBytes) const;
    void keepCurrentValuesWhereUnusable (juce::ValueTree& restored);

    // Start-up: tidy the preset folder, then load the first preset of its list.
    void maintainPresetFolder();
    bool loadStartUpPreset();

    //==============================================================================
    // Audio path helpers and working buffers. The buffers are sized by
    // prepareWorkingBuffers() so that a block of up to the prepared length is
    // processed without allocating.
    enum class AlignmentPath
    {
        dry,
        bypass
    };

    void prepareWorkingBuffers();
    int maximumChainBlockSize() const noexcept;
    static void replaceNonFiniteSamples (juce::AudioBuffer<double>&, int numChannels, int numSamples) noexcept;

    // The side-chain switch as read once for the host's block, and the
    // channels of the block the chain reads with it.
    bool sideChainHeard = false;
    int channelsTheChainReads (int numChannels) noexcept;

    template <typename Sample>
    void writeOutput (juce::AudioBuffer<Sample>& output, int mainChannels, int numSamples) noexcept;
    [[gnu::always_inline]] void updateBias (int numSamples);
    [[gnu::noinline]] void moveBias (int numSamples);
    // The detectors' input: the side-chain's channels, or the dry signal
    // itself where nothing changes it before the sections run.
    [[gnu::always_inline]] juce::AudioBuffer<double>& fillSideChainBuffer (const juce::AudioBuffer<double>& block,
                                                                           juce::AudioBuffer<double>& dry,
                                                                           bool dryStaysAsItIs, int numSamples);
    [[gnu::noinline]] juce::AudioBuffer<double>& fillSideChainCopy (const juce::AudioBuffer<double>& block,
                                                                    juce::AudioBuffer<double>& dry, bool dryStaysAsItIs,
                                                                    int numSamples);
    bool alignmentLinesIdle (AlignmentPath path) const noexcept;
    void runAlignmentLines (juce::AudioBuffer<double>& signal, AlignmentPath path);
    void runOutputStage (int numSamples);
    void updateOutputGainReduction (float reductionDb, int numSamples);
    [[gnu::noinline]] void moveOutputGainReduction (float reductionDb, int numSamples);
    void addWindowedLevel (float levelDb, std::atomic<double>& level,
                           juce::Array<float, juce::DummyCriticalSection, 0>& window, std::atomic<bool>& fresh);
    void addHissLayer (int numSamples);

    // The chain's rarer paths, kept out of the path most blocks take so that
    // its code stays short: equalisers that listen or run one at a time, and
    // an output that is not a stereo block narrowed into the host's buffer.
    [[gnu::cold, gnu::noinline]] void runEqualisersApart (bool listening);
    [[gnu::cold, gnu::noinline]] MeterMagnitudes writeOutputApart (juce::AudioBuffer<double>& block,
                                                                   juce::AudioBuffer<float>* narrowOutput, bool bypassed,
                                                                   int mainChannels, int numSamples);

    // Which alignment lines (per path) and oversamplers the last block ran.
    // One that comes back into the path is reset first, on the audio thread,
    // so that it starts from silence instead of replaying what it held.
    enum AlignmentLine
    {
        sectionOneLine,
        sectionTwoLine,
        outputLine,
        limiterLine,
        lookAheadLine,
        numAlignmentLines
    };
    std::array<bool, numAlignmentLines> dryLinesInPath {}, bypassLinesInPath {};
    bool outputOversamplerInPath = false;
    bool limiterOversamplerInPath = false;

    void skipChainBlock() noexcept;

    juce::AudioBuffer<double> sectionTwoBuffer;
    juce::AudioBuffer<double> equaliserSideChainBuffer;
    juce::AudioBuffer<double> hissBuffer;
    juce::AudioBuffer<double> segmentBuffer;
    juce::AudioBuffer<double> precisionBuffer;

    // The block's own main channels as the dry signal, pointed at them anew
    // every block: a view kept, so that none is made and let go each time.
    juce::AudioBuffer<double> dryView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
