#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "processor/Globals.h"

class PluginProcessor : public juce::AudioProcessor,
                        public juce::AudioProcessorValueTreeState::Listener,
                        public juce::MultiTimer
{
public:
    PluginProcessor();
    ~PluginProcessor() override;

    //==============================================================================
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
    // Plug-in state, extra entries and options written to preset files
    void setEXTRAState (juce::var value, juce::String id, juce::String treeName);
    juce::var getEXTRAState (juce::String id, juce::String treeName);
    void setGlobalOption (juce::var value, juce::String id, juce::String treeName, juce::var initialValue);
    void setDefaultPresetParam (juce::var value, juce::String id, juce::String treeName);

    //==============================================================================
    // Per-control enable flags, selected by the control's parameter identifier
    bool getParam (const juce::String& parameterID) const;
    void setParam (const juce::String& parameterID, int enabled);

    //==============================================================================
    juce::StringArray parameterIds;

    // Mirrors: the last value of every parameter, read by the audio path. Their
    // initial values are the parameter defaults the layout takes.
    juce::Atomic<float> infoDumpMirror      { 0.0f };
    juce::Atomic<float> bypassMirror        { 0.0f };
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
    juce::Atomic<float> txInMirror          { 0.0f };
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

    double designHeight = 100.0;
    juce::String wrapperTypeName;
    juce::String previousVersion;

    juce::File presetsFolder;
    juce::Array<juce::File, juce::DummyCriticalSection, 0> presetFiles;
    std::atomic<bool> redDotPending { false };

    juce::MemoryBlock abStateA;
    juce::MemoryBlock abStateB;
    int abActiveSlot = 0;

    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState apvts;

    bool stateChangedFlag = false;

    juce::dsp::ProcessSpec processSpec { 44100.0, 512, 2 };

    // Per-control enable flags (see getParam / setParam).
    int scHpfEnabled = 1;
    int overDriveEnabled = 1;
    int linkEnabled = 1;
    int trimEnabled = 1;
    int dynamicsEnabled = 1;
    int biasEnabled = 1;
    int mixEnabled = 1;

    int theme = 0;
    std::atomic<bool> redDot { false };

private:
    int* enableFlagFor (const juce::String& parameterID);

    void appendExtraEntry (const juce::String& id, const juce::var& value, const juce::String& treeName);
    void keepCurrentValuesWhereUnusable (juce::ValueTree& restored);

    // Start-up: tidy the preset folder, then load the first preset of its list.
    void maintainPresetFolder();
    bool loadStartUpPreset();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
