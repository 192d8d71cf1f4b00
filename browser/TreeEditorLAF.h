#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the browser's name fields: a dark, see-through background. */
class TreeEditorLAF : public juce::LookAndFeel_V4
{
public:
    TreeEditorLAF() = default;
    ~TreeEditorLAF() override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
};
