#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

// The host's call for the processor and the processor's call for its editor.
// Built into whatever links the editor, so the processor's library never names
// the floor above it.

juce::AudioProcessorEditor* PluginProcessor::createEditor()
{
    return new PluginEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginProcessor();
}
