#pragma once

#include <juce_core/juce_core.h>

/** Told when a preset or a folder has moved on disk, so that what names it (the
    current preset, favourites) can follow it. The folder tree finds the
    listener as its parent component. */
class PresetMoveListener
{
public:
    virtual ~PresetMoveListener() = default;

    virtual void presetOrFolderMoved (const juce::File& from, const juce::File& to) = 0;
};
