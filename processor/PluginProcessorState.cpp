#include "processor/PluginProcessor.h"

void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = apvts.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        if (xml->hasTagName (apvts.state.getType()))
            apvts.replaceState (juce::ValueTree::fromXml (*xml));
}

void PluginProcessor::setEXTRAState (juce::var value, juce::String id, juce::String treeName)
{
    for (auto child : apvts.state)
        if (child.hasType (treeName) && child.getProperty ("id").toString().equalsIgnoreCase (id))
        {
            child.setProperty ("value", value, &undoManager);
            return;
        }

    juce::ValueTree entry (treeName);
    entry.setProperty ("id", id, nullptr);
    entry.setProperty ("value", value, nullptr);
    apvts.state.appendChild (entry, &undoManager);
}

juce::var PluginProcessor::getEXTRAState (juce::String id, juce::String treeName)
{
    for (auto child : apvts.state)
        if (child.hasType (treeName) && child.getProperty ("id").toString().equalsIgnoreCase (id))
            return child.getProperty ("value");

    return "Invalid Tree!!";
}

void PluginProcessor::setGlobalOption (juce::var, juce::String, juce::String, juce::var) {}

void PluginProcessor::setDefaultPresetParam (juce::var, juce::String, juce::String) {}
