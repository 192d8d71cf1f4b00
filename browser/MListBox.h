#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The preset list. It paints its own background and frame and hands every key
    to its owner: the list itself navigates with no key. A command key the owner
    leaves travels on to the browser's shortcuts; no other key travels further. */
class MListBox : public juce::ListBox
{
public:
    explicit MListBox (const juce::String& listName = "File List");
    ~MListBox() override;

    std::function<bool (const juce::KeyPress&)> onKey;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MListBox)
};
