#include "processor/PluginProcessor.h"
#include "presets/PresetFileWriter.h"

#include "presets/PresetFormat.h"
#include "presets/GlobalOption.h"
#include "presets/StateEnvelope.h"

namespace
{
    const juce::Identifier idProperty ("id");
    const juce::Identifier valueProperty ("value");
}

//==============================================================================
void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = apvts.copyState().createXml())
        StateEnvelope::write (*xml, destData);
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto restored = restorableState (data, sizeInBytes);

    if (! restored.isValid())
        return;

    keepCurrentValuesWhereUnusable (restored);
    apvts.replaceState (restored);
    undoManager.clearUndoHistory();
}

bool PluginProcessor::acceptsState (const void* data, int sizeInBytes) const
{
    return restorableState (data, sizeInBytes).isValid();
}

// The tree a blob restores, or an invalid tree for anything the restore refuses.
juce::ValueTree PluginProcessor::restorableState (const void* data, int sizeInBytes) const
{
    auto xml = StateEnvelope::parse (data, (size_t) juce::jmax (0, sizeInBytes));

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return {};

    return juce::ValueTree::fromXml (*xml);
}

// The parameter tree takes every child whose "id" names a parameter. A value
// that is not finite would reach the audio path, so the parameter keeps the
// value it has; a parameter the state does not mention keeps its value too and
// is written into the state, so that the next save still holds it.
void PluginProcessor::keepCurrentValuesWhereUnusable (juce::ValueTree& restored)
{
    for (auto* parameter : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr)
            continue;

        const auto& id = ranged->paramID;
        auto* current = apvts.getRawParameterValue (id);

        if (current == nullptr)
            continue;

        bool mentioned = false;

        for (auto child : restored)
        {
            if (child.getProperty (idProperty).toString() != id)
                continue;

            mentioned = true;

            if (! std::isfinite ((float) child.getProperty (valueProperty)))
                child.setProperty (valueProperty, current->load(), nullptr);
        }

        if (! mentioned)
        {
            juce::ValueTree child ("PARAM");
            child.setProperty (idProperty, id, nullptr);
            child.setProperty (valueProperty, current->load(), nullptr);
            restored.appendChild (child, nullptr);
        }
    }
}

//==============================================================================
void PluginProcessor::setEXTRAState (juce::var value, juce::String id, juce::String treeName)
{
    extraState.setEntry (value, id, treeName);
}

juce::var PluginProcessor::getEXTRAState (juce::String id, juce::String treeName)
{
    return extraState.entry (id, treeName);
}

//==============================================================================
void PluginProcessor::setGlobalOption (juce::var value, juce::String id, juce::String treeName, juce::var initialValue)
{
    GlobalOption::writeIntoTree (presetsFolder, value.toString(), id, treeName, initialValue.toString());
}

void PluginProcessor::setDefaultPresetParam (juce::var value, juce::String id, juce::String treeName)
{
    // Off the caller's thread: a click must not wait for the disk.
    presetFileWriter.defaultPresetEdits.change (presetsFolder, value.toString(), id, treeName);
}
