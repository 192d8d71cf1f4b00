#include "browser/TreeEditorLAF.h"

TreeEditorLAF::~TreeEditorLAF() = default;

void TreeEditorLAF::fillTextEditorBackground (juce::Graphics& g, int, int, juce::TextEditor&)
{
    // A black fill with alpha 0x4c out of 255, about 30% opaque.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x4c));
    g.fillAll();
}
