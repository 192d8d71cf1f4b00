/*
 * Reads the stored window height from the state under its preset key.
 */
#include "processor/ExtraStateSeam.h"

#include "presets/PresetFormat.h"

juce::var ExtraStateSeam::windowHeight (const ExtraState& state)
{
    return state.entry (Globals::pWindowHeight);
}
