#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class PluginProcessor;
class SubProcessor;

/** The values the main panel's meters poll, read from the levels and gain
    reductions that the audio thread leaves in the processor.

    Each call returns one float and runs on the message thread. The windowed
    levels are taken and reset with one atomic exchange, so a block the audio
    thread finishes meanwhile is never lost and never half read. The two panel
    controls some sources look at (the bypass switch and the OverDrive knob) are
    asked through the functions given at construction.
*/
class PanelMeterSources
{
public:
    PanelMeterSources (PluginProcessor&, std::function<bool()> bypassSwitchOn, std::function<double()> overDrive);

    float inputRms();
    float outputRms();
    float inputPeak() const;
    float outputPeak() const;
    float sectionGrLeft() const;
    float sectionGrRight() const;
    float outputGr() const;
    float sectionGr() const;
    float animation() const noexcept { return 0.0f; }

    /** The Dynamics lamp's reduction: both sections' limiters, the second only with OverDrive up. */
    float dynamicsLimiterReduction() const;

    /** How strongly the lit Dynamics lamp shows for a reduction in dB. */
    static float lampOpacity (float reductionDb) noexcept;

    /** What one processing section publishes for the panel. */
    struct SectionReading
    {
        double left = 0.0, right = 0.0;
        juce::uint32 channels = 0;
        float limiterDb = 0.0f;
    };

    static SectionReading readingOf (const SubProcessor&);

    // How the sections' readings combine; the second section counts only with OverDrive up.
    static float sectionGrOf (SectionReading first, SectionReading second, bool overDriveUp) noexcept;
    static float sectionGrChannelOf (int channel, SectionReading first, SectionReading second,
                                     bool overDriveUp, bool bypassSwitchOn) noexcept;
    static float lampReductionOf (SectionReading first, SectionReading second, bool overDriveUp) noexcept;

private:
    bool bypassed() const;
    bool overDriveUp() const;
    float takeRms (int firstSlot, bool output);

    PluginProcessor& processor;
    std::function<bool()> bypassSwitchOn;
    std::function<double()> overDrive;
};
