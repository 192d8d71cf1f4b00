/*
 * Defines the browser panel's save, paste and cut actions.
 */
#include "presets/MPresetManager.h"

void MPresetManager::saveCurrentPreset() {}

void MPresetManager::pasteIntoCurrentFolder() {}

void MPresetManager::cutSelected() {}
