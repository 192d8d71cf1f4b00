#pragma once

#include "presets/DefaultPresetEdits.h"
#include "presets/PresetOptionWorker.h"

/** The processor's one writer of preset files: the options chosen in the
    editor, the start-up upkeep, and the Default preset's entries that the
    editor changes (written after what it was given before them, and before
    the writer goes). */
class PresetFileWriter : public PresetOptionWorker
{
public:
    PresetFileWriter() = default;

    // A member, so that what waits is written before the worker stops.
    DefaultPresetEdits defaultPresetEdits { *this };

private:
    JUCE_DECLARE_NON_COPYABLE (PresetFileWriter)
};
