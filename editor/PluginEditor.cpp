#include "editor/PluginEditor.h"

#include "processor/PluginProcessor.h"

namespace
{
    const char* const versionText = "1.1.5";
}

PluginEditor::PluginEditor (PluginProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    // Keep the version found in the state before stamping our own, so the
    // editor can tell a state saved by another version.
    processor.previousVersion = processor.getEXTRAState (Globals::pVersion, Globals::pEXTRATree).toString();
    processor.setEXTRAState (versionText, Globals::pVersion, Globals::pEXTRATree);

    setSize (962, 411);
}

PluginEditor::~PluginEditor() = default;

void PluginEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1d1f22));
    g.setColour (juce::Colours::lightgrey);
    g.setFont (juce::Font (18.0f, juce::Font::plain));
    g.drawFittedText (Globals::ProjectName, getLocalBounds(), juce::Justification::centred, 1);
}
