#pragma once

#include "processor/PluginProcessor.h"

/** Counts the clicks of the hidden "InfoDump" switch, by which the host hears
    of a change outside the parameters. */
class InfoDumpClicks : private juce::AudioProcessorParameter::Listener
{
public:
    explicit InfoDumpClicks (PluginProcessor& p)
        : parameter (*p.apvts.getParameter (pInfoDump))
    {
        parameter.addListener (this);
    }

    ~InfoDumpClicks() override { parameter.removeListener (this); }

    int count = 0;

private:
    void parameterValueChanged (int, float) override { ++count; }
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessorParameter& parameter;

    JUCE_DECLARE_NON_COPYABLE (InfoDumpClicks)
};
