#include "browser/MListBox.h"

MListBox::MListBox (const juce::String& listName)
    : juce::ListBox (listName, nullptr)
{
}

MListBox::~MListBox() = default;

void MListBox::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
    g.fillAll (juce::Colours::darkgrey.withAlpha ((juce::uint8) 0x4c));
}

void MListBox::paintOverChildren (juce::Graphics& g)
{
    // Drawn wider than the list on purpose: the right edge would sit on the
    // scroll bar, so only the left, top and bottom edges show.
    g.setColour (juce::Colours::lightgrey.withAlpha ((juce::uint8) 0x80));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, 1.1f * (float) getWidth(), (float) getHeight()), 1.0f);
}

bool MListBox::keyPressed (const juce::KeyPress& key)
{
    const bool used = onKey != nullptr && onKey (key);
    return used || ! key.getModifiers().isCommandDown();
}
