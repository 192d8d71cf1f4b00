#include "editor/PluginEditor.h"

#include "editor/R46GUI.h"
#include "processor/PluginProcessor.h"

namespace
{
    const char* const versionText = "1.1.5";
}

PluginEditor::PluginEditor (PluginProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p)
{
    // Keep the version found in the state before stamping our own, so the
    // editor can tell a state saved by another version.
    processor.previousVersion = processor.getEXTRAState (Globals::pVersion, Globals::pEXTRATree).toString();
    processor.setEXTRAState (versionText, Globals::pVersion, Globals::pEXTRATree);

    panel = std::make_unique<R46GUI> (p);
    addAndMakeVisible (*panel);
    setSize (962, 411);
}

PluginEditor::~PluginEditor() = default;

void PluginEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1d1f22));

    // The panel's background lies behind it; a picture that is missing draws nothing.
    const auto background = panel->getBackgroundImage();

    if (background.isValid() && ! getLocalBounds().isEmpty())
        g.drawImage (background, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

void PluginEditor::resized()
{
    panel->setBounds (getLocalBounds());
}
