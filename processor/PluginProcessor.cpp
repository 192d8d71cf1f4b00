/*
 * Builds the processor with a stereo main input, a stereo side-chain input and a stereo output,
 * then sets up the parameter tree, the two sections, the meters, the parameter listeners and the
 * band drifts. It then tidies the preset folder, loads the start-up preset and asks for
 * double-precision processing. The host queries return fixed values: one program, no MIDI and no
 * tail. A layout is accepted only when a mono or stereo output matches the main input and a mono
 * or stereo side-chain bus is present.
 */
#include "processor/PluginProcessor.h"

#include "platform/Locations.h"
#include "presets/PresetFormat.h"
#include "presets/PresetFileWriter.h"

// presetFileWriter binds to the object the holder owns, so the holder must stay declared before it
// in the class.
PluginProcessor::PluginProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withInput ("sidechain", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      presetsFolder (platform::presetsFolder()),
      presetFileWriterHolder (std::make_unique<PresetFileWriter>()),
      presetFileWriter (*presetFileWriterHolder),
      // Parameter changes are not recorded for undo: nothing undoes them, and
      // under automation they would pile up in one transaction for as long as
      // the session plays.
      apvts (*this, nullptr, juce::Identifier (Globals::PluginNameInPresetFile), createParameterLayout())
{
    // Counts the main bus alone, never the side-chain; with the stereo input declared above this
    // is 2.
    const auto mainChannels = juce::jmax (0, getMainBusNumInputChannels());
    subProcessor1.channelCount = mainChannels;
    subProcessor2.channelCount = mainChannels;
    subProcessor1.sectionIndex = 0;
    subProcessor2.sectionIndex = 1;

    // processSpec still holds its 44100 Hz here, so each meter is reset with 176400, four seconds'
    // worth of samples.
    for (auto* levels : { &inputPeakLevels, &outputPeakLevels })
        for (auto& level : *levels)
            level.reset ((int) std::floor (4.0 * processSpec.sampleRate));

    // An identifier the tree has no parameter for is skipped instead of being listened to.
    for (const auto& id : parameterIds)
        if (apvts.getParameter (id) != nullptr)
            apvts.addParameterListener (id, this);

    // The bands drift with the blocks rather than on timers of their own.
    for (auto* section : { &subProcessor1, &subProcessor2 })
        for (auto* band : { &section->txtrBand, &section->txhpBand })
            bandDrifts.add (*band, section->driftSource);

    maintainPresetFolder();

    // The folder upkeep runs first, and the compare slots are filled only when a start-up preset
    // actually loaded.
    if (loadStartUpPreset())
        extraState.fillCompareSlots();

    setProcessingPrecision (juce::AudioProcessor::doublePrecision);
}

PluginProcessor::~PluginProcessor()
{
    // Before the members go: the "GR" readout reads the sections.
    stopTimer (9);
    stopTimer (0);
}

const juce::String PluginProcessor::getName() const
{
    return Globals::ProjectName;
}

bool PluginProcessor::supportsDoublePrecisionProcessing() const { return true; }
double PluginProcessor::getTailLengthSeconds() const { return 0.0; }
bool PluginProcessor::acceptsMidi() const { return false; }
bool PluginProcessor::producesMidi() const { return false; }
bool PluginProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorParameter* PluginProcessor::getBypassParameter() const
{
    return apvts.getParameter (pBypassBtn);
}

bool PluginProcessor::hasEditor() const { return true; }

// A single program at index 0, which the host can neither switch nor rename.
int PluginProcessor::getNumPrograms() { return 1; }
int PluginProcessor::getCurrentProgram() { return 0; }
void PluginProcessor::setCurrentProgram (int) {}
// Hosts and format validators expect every listed program to have a name.
const juce::String PluginProcessor::getProgramName (int index) { return index == 0 ? juce::String ("Default") : juce::String(); }
void PluginProcessor::changeProgramName (int, const juce::String&) {}

bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.outputBuses.isEmpty() ? juce::AudioChannelSet::disabled()
                                                   : layouts.outputBuses.getReference (0);

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    // With fewer than two input buses the side-chain reads as disabled, which is neither mono nor
    // stereo, so that layout is refused.
    const auto sideChain = layouts.inputBuses.size() < 2 ? juce::AudioChannelSet::disabled()
                                                         : layouts.inputBuses.getReference (1);

    if (sideChain != juce::AudioChannelSet::stereo() && sideChain != juce::AudioChannelSet::mono())
        return false;

    const auto in = layouts.inputBuses.isEmpty() ? juce::AudioChannelSet::disabled()
                                                 : layouts.inputBuses.getReference (0);
    // For example, a stereo input with a mono output fails, while a mono input and output with a
    // stereo side-chain passes.
    return in == out;
}
