/*
 * A static-only doorway into one PluginProcessor: each function takes the processor by reference
 * and either calls straight through to one of its functions or hands back a reference to one of
 * its members. Nothing is copied, so a write through a returned reference lands on the live
 * processor, and every reference is good only while that processor lives. The deleted constructor
 * leaves the class as a set of functions with no objects.
 */
#pragma once

#include "processor/PluginProcessor.h"

/** What only tests, benchmarks and tools reach inside the processor: the
    calls the framework makes (parameter and timer callbacks), the
    string-keyed extra entries, the meters' steps, and the blocks and values
    the audio path and the routing leave behind. Other floors use the
    processor's public face.
*/
class PluginProcessorSeam
{
public:
    using Mirror = juce::Atomic<float>;
    using Flag = std::atomic<int>;

    //==============================================================================
    // What the framework calls: the parameter tree's listener and the timers.
    static void parameterChanged (PluginProcessor& p, const juce::String& id, float value) { p.parameterChanged (id, value); }
    // Passes the id through unchanged, so the tick runs on the calling thread at once, without
    // waiting for any interval.
    static void timerCallback (PluginProcessor& p, int timerID) { p.timerCallback (timerID); }
    // Once started, the same callback also arrives from the timer itself. A test that steps ticks
    // by hand with timerCallback may want stopTimer first.
    static void startTimer (PluginProcessor& p, int timerID, int intervalMilliseconds) { p.startTimer (timerID, intervalMilliseconds); }
    static void stopTimer (PluginProcessor& p, int timerID) { p.stopTimer (timerID); }

    //==============================================================================
    // String-keyed extra entries and options written into preset files.
    static void setEXTRAState (PluginProcessor& p, juce::var value, juce::String id, juce::String treeName) { p.setEXTRAState (value, id, treeName); }
    // Reads through extraState's entry for id under treeName, the same store that setEXTRAState
    // writes.
    static juce::var getEXTRAState (PluginProcessor& p, juce::String id, juce::String treeName) { return p.getEXTRAState (id, treeName); }
    static void setGlobalOption (PluginProcessor& p, juce::var value, juce::String id, juce::String treeName, juce::var initialValue)
    {
        // Goes straight to GlobalOption::writeIntoTree in the presets folder on the caller's
        // thread, with value and initialValue turned to strings first. By contrast,
        // setDefaultPresetParam hands its edit to the preset file writer.
        p.setGlobalOption (value, id, treeName, initialValue);
    }

    // setStateInformation clears this manager's history after every accepted restore, so undo
    // steps set up before a restore are gone after it.
    static juce::UndoManager& undoManager (PluginProcessor& p) { return p.undoManager; }
    // The array's critical section is a dummy and locks nothing, so only one thread at a time may
    // touch it.
    static juce::Array<juce::File, juce::DummyCriticalSection, 0>& presetFiles (PluginProcessor& p) { return p.presetFiles; }

    //==============================================================================
    // Parameter layout and mirrors.
    static juce::StringArray& parameterIds (PluginProcessor& p) { return p.parameterIds; }
    static juce::String& wrapperTypeName (PluginProcessor& p) { return p.wrapperTypeName; }

    // A store through a mirror is atomic but does not pass through parameterChanged, so nothing
    // that the listener does alongside a change happens with it.
    static Mirror& attackMirror (PluginProcessor& p) { return p.attackMirror; }
    static Mirror& clipperKneeMirror (PluginProcessor& p) { return p.clipperKneeMirror; }
    static Mirror& grMirror (PluginProcessor& p) { return p.grMirror; }
    static Mirror& hammerMirror (PluginProcessor& p) { return p.hammerMirror; }
    static Mirror& limiterModeMirror (PluginProcessor& p) { return p.limiterModeMirror; }
    static Mirror& limiterRlsMirror (PluginProcessor& p) { return p.limiterRlsMirror; }
    static Mirror& limiterThrMirror (PluginProcessor& p) { return p.limiterThrMirror; }
    static Mirror& linkMirror (PluginProcessor& p) { return p.linkMirror; }
    static Mirror& linkStepMirror (PluginProcessor& p) { return p.linkStepMirror; }
    static Mirror& osMirror (PluginProcessor& p) { return p.osMirror; }
    static Mirror& overDriveMirror (PluginProcessor& p) { return p.overDriveMirror; }
    static Mirror& ratioFeelMirror (PluginProcessor& p) { return p.ratioFeelMirror; }
    static Mirror& ratioMirror (PluginProcessor& p) { return p.ratioMirror; }
    static Mirror& releaseMirror (PluginProcessor& p) { return p.releaseMirror; }
    static Mirror& stepContMirror (PluginProcessor& p) { return p.stepContMirror; }
    static Mirror& thresholdMirror (PluginProcessor& p) { return p.thresholdMirror; }

    // The per-control enable flags behind getParam and setParam.
    static Flag& scHpfEnabled (PluginProcessor& p) { return p.scHpfEnabled; }
    // Plain std::atomic<int> values, read and written without any lock.
    static Flag& overDriveEnabled (PluginProcessor& p) { return p.overDriveEnabled; }
    static Flag& linkEnabled (PluginProcessor& p) { return p.linkEnabled; }
    static Flag& trimEnabled (PluginProcessor& p) { return p.trimEnabled; }
    static Flag& dynamicsEnabled (PluginProcessor& p) { return p.dynamicsEnabled; }
    static Flag& biasEnabled (PluginProcessor& p) { return p.biasEnabled; }
    static Flag& mixEnabled (PluginProcessor& p) { return p.mixEnabled; }

    //==============================================================================
    // Meters.
    static void calculateLevel (PluginProcessor& p, MeterPeakLevel& level, juce::AudioBuffer<double>& buffer, int channel, Globals::LevelType type)
    {
        // Forwards unchanged; the level, buffer and channel are the caller's, not members of the
        // processor.
        p.calculateLevel (level, buffer, channel, type);
    }

    // The window array's critical section is a dummy, so the caller must not share it between
    // threads while this runs.
    static void io_calRMS (PluginProcessor& p, juce::AudioBuffer<double>& buffer, int channel, std::atomic<double>& level,
                           juce::Array<float, juce::DummyCriticalSection, 0>& window, std::atomic<bool>& fresh)
    {
        p.io_calRMS (buffer, channel, level, window, fresh);
    }

    // Static: it needs no processor and depends only on reductionDb.
    static float gainReductionParameterValue (double reductionDb) noexcept { return PluginProcessor::gainReductionParameterValue (reductionDb); }
    /** Steps of timer 5's fall, as catchUpPeakFall takes them for the time passed. */
    static void fallPeakLevels (PluginProcessor& p, int ticks) noexcept { p.fallPeakLevels (ticks); }

    // Static as well, a function of the block size alone.
    static int rmsWindowLengthFor (int maximumBlockSize) noexcept { return PluginProcessor::rmsWindowLengthFor (maximumBlockSize); }
    // auto& keeps the member's own type, so the reference can be used with whatever container
    // rmsWindows is.
    static auto& rmsWindows (PluginProcessor& p) { return p.rmsWindows; }
    static int& rmsWindowLength (PluginProcessor& p) { return p.rmsWindowLength; }

    //==============================================================================
    // What preparation and the routing set up in the audio path.
    static juce::dsp::ProcessSpec& processSpec (PluginProcessor& p) { return p.processSpec; }
    static LatencyHandOver& latencyHandOver (PluginProcessor& p) { return p.latencyHandOver; }
    static M_OS& outputOversampler (PluginProcessor& p) { return p.outputOversampler; }
    static M_OS& limiterOversampler (PluginProcessor& p) { return p.limiterOversampler; }
    static R33& lowDynamicEq (PluginProcessor& p) { return p.lowDynamicEq; }
    static R33& highDynamicEq (PluginProcessor& p) { return p.highDynamicEq; }
    // This hands out the owning pointer itself: resetting or replacing it destroys the stage the
    // processor held.
    static std::unique_ptr<R_752>& outputSaturator (PluginProcessor& p) { return p.outputSaturator; }
    static std::unique_ptr<MasterGain>& txInGain (PluginProcessor& p) { return p.txInGain; }
    static std::unique_ptr<MasterGain>& outGain (PluginProcessor& p) { return p.outGain; }
    static std::unique_ptr<MasterGain>& biasBoostGain (PluginProcessor& p) { return p.biasBoostGain; }
    static std::unique_ptr<MasterGain>& biasCutGain (PluginProcessor& p) { return p.biasCutGain; }
    static std::unique_ptr<MasterGain>& makeupGain (PluginProcessor& p) { return p.makeupGain; }
    static MSIIR& outputLowPass (PluginProcessor& p) { return p.outputLowPass; }
    static std::unique_ptr<MLimiter<double>>& outputLimiter (PluginProcessor& p) { return p.outputLimiter; }
    static std::unique_ptr<MClipper>& outputClipper (PluginProcessor& p) { return p.outputClipper; }
    static std::unique_ptr<MSIIR>& hissFilter (PluginProcessor& p) { return p.hissFilter; }
    static std::unique_ptr<R_752>& hissSaturator (PluginProcessor& p) { return p.hissSaturator; }
    static double& hissLevelDb (PluginProcessor& p) { return p.hissLevelDb; }
    // The rules of SharedSmoothedValue hold here. Only the owning thread may reset, set or skip
    // it; any thread may call requestTarget or read its current and target values.
    static SharedSmoothedValue& biasSmoother (PluginProcessor& p) { return p.biasSmoother; }
    // An atomic double, so a store here is seen whole by a reader on another thread.
    static std::atomic<double>& wetMixProportion (PluginProcessor& p) { return p.wetMixProportion; }

private:
    // With no constructor, every use goes through the static functions.
    PluginProcessorSeam() = delete;
};
