#pragma once

#include "Palette.h"

/** Buttons, switches, stepped switches and lamps. */
namespace switches
{
    /** A header key: frame 0 off, frame 1 on. */
    juce::Image headerToggle (int width, int height, const juce::String& label, juce::Colour led);

    /** A header key that names its position in every frame. */
    juce::Image headerStepped (int width, int height, const juce::StringArray& positions, const juce::String& caption);

    juce::Image arrow (int width, int height, bool pointsLeft);
    juce::Image compareSwitch (int width, int height);
    juce::Image compareCopy (int width, int height);
    juce::Image menuButton (int width, int height);

    /** A key in the panel body: frame 0 off, frame 1 on, with its name below when asked. */
    juce::Image panelKey (const Palette&, int width, int height, const juce::String& keyText,
                          const juce::String& nameBelow, float keyShare);

    juce::Image saveSizeButton (const Palette&, int width, int height);
    juce::Image layoutSwitch (const Palette&, int width, int height);
    juce::Image themeSwitch (int width, int height);
    juce::Image meterModeSwitch (const Palette&, int width, int height);

    juce::Image modeLamp (const Palette&, int width, int height);
    juce::Image dynamicsLamp (const Palette&, int width, int height);
}
