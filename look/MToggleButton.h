#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A toggle button that reacts to the mouse only inside hitArea, a rectangle
    given as fractions of the button's size (the whole button by default).
    Its look-and-feel draws it. */
class MToggleButton : public juce::ToggleButton
{
public:
    MToggleButton();
    ~MToggleButton() override;

    juce::Rectangle<float> hitArea { 0.0f, 0.0f, 1.0f, 1.0f };

    /** Left and top edges belong to the area, right and bottom edges do not.
        Computed in single precision, so a fraction such as 0.6 of 50 reaches
        just past row 30. */
    bool hitTest (int x, int y) override;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MToggleButton)
};
