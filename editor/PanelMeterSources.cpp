/*
 * Reads the meter values from the processor's shared fields on each poll and turns them into the
 * single numbers the panel draws. RMS readings are consumed: takeRms takes a fresh window and
 * resets it, or repeats the last one shown when nothing new has arrived. Peaks come from the
 * processor's peak levels after catchUpPeakFall. Gain reductions come from a snapshot of each
 * section, combined by the static helpers, with the second section counting only while the
 * OverDrive function reports more than 0. Empty functions count as switch off and OverDrive down.
 */
#include "editor/PanelMeterSources.h"

#include "editor/MainInput.h"
#include "processor/PluginProcessor.h"

#include <cmath>

PanelMeterSources::PanelMeterSources (PluginProcessor& p, std::function<bool()> bypassSwitch, std::function<double()> od)
    : processor (p),
      bypassSwitchOn (std::move (bypassSwitch)),
      overDrive (std::move (od))
{
}

bool PanelMeterSources::bypassed() const
{
    return processor.bypassMirror.get() != 0.0f;
}

bool PanelMeterSources::overDriveUp() const
{
    return overDrive != nullptr && overDrive() > 0.0;
}

// Slots firstSlot and firstSlot + 1 belong to the left and right channel. Bypass shows the reset
// value without consuming a fresh reading. With one prepared channel only the left reading counts;
// otherwise the result is the mean of both.
float PanelMeterSources::takeRms (int firstSlot, bool output)
{
    float readings[2];

    for (int c = 0; c < 2; ++c)
    {
        auto& level = output ? processor.outputRms[c] : processor.inputRms[c];
        auto& fresh = processor.rmsFresh[firstSlot + c];
        auto& last = processor.rmsLastShown[firstSlot + c];
        double r;

        if (bypassed())
        {
            r = processor.rmsResetValue;
        }
        else if (fresh.exchange (false))
        {
            // Taking the slot and restarting its maximum is one step: a block
            // finished in between is either in this reading or in the next.
            r = level.exchange ((double) processor.rmsResetValue);
            last = r;
        }
        else
        {
            // No new block has arrived since the last poll, so the same value is shown again
            // rather than the reset value.
            r = last;
        }

        readings[c] = (float) r;
    }

    if (processor.preparedChannels.load() == 1)
        return readings[0];

    return (readings[0] + readings[1]) * 0.5f;
}

float PanelMeterSources::inputRms()
{
    return takeRms (0, false);
}

float PanelMeterSources::outputRms()
{
    return takeRms (2, true);
}

namespace
{
    template <typename Levels>
    float peakOf (const Levels& levels, bool stereo)
    {
        if (stereo)
            return (float) ((levels[0].getCurrentValue() + levels[1].getCurrentValue()) * 0.5);

        return (float) levels[0].getCurrentValue();
    }
}

// Bypass shows the floor, but the peaks are still brought up to date first.
float PanelMeterSources::inputPeak() const
{
    processor.catchUpPeakFall();
    return bypassed() ? processor.meterFloor : peakOf (processor.inputPeakLevels, mainInputIsStereo (processor));
}

float PanelMeterSources::outputPeak() const
{
    // Main input and output always share one layout.
    processor.catchUpPeakFall();
    return bypassed() ? processor.meterFloor : peakOf (processor.outputPeakLevels, mainInputIsStereo (processor));
}

PanelMeterSources::SectionReading PanelMeterSources::readingOf (const SubProcessor& s)
{
    return { s.getGainReductionLeft(), s.getGainReductionRight(), s.preparedChannels.load(), s.getDynamicsLimiterReductionDb() };
}

float PanelMeterSources::sectionGrChannelOf (int channel, SectionReading first, SectionReading second,
                                             bool overDriveUp, bool bypassSwitchOn) noexcept
{
    if (bypassSwitchOn)
        return 0.0f;

    // Any channel other than 0 reads the right side.
    auto of = [channel] (SectionReading s) { return (float) (channel == 0 ? s.left : s.right); };
    return overDriveUp ? of (first) + of (second) : of (first);
}

// An unprepared section (0 channels) shows its left value alone.
float PanelMeterSources::sectionGrOf (SectionReading first, SectionReading second, bool overDriveUp) noexcept
{
    // A prepared section shows the mean of both channels, also in mono.
    auto meanOf = [] (SectionReading s) { return (float) (s.channels != 0 ? (s.left + s.right) * 0.5 : s.left); };
    return overDriveUp ? meanOf (first) + meanOf (second) : meanOf (first);
}

float PanelMeterSources::lampReductionOf (SectionReading first, SectionReading second, bool overDriveUp) noexcept
{
    return overDriveUp ? first.limiterDb + second.limiterDb : first.limiterDb;
}

float PanelMeterSources::sectionGrLeft() const
{
    // An empty bypass-switch function counts as off; sectionGr and the lamp do not look at the
    // switch.
    return sectionGrChannelOf (0, readingOf (processor.subProcessor1), readingOf (processor.subProcessor2),
                               overDriveUp(), bypassSwitchOn != nullptr && bypassSwitchOn());
}

float PanelMeterSources::sectionGrRight() const
{
    return sectionGrChannelOf (1, readingOf (processor.subProcessor1), readingOf (processor.subProcessor2),
                               overDriveUp(), bypassSwitchOn != nullptr && bypassSwitchOn());
}

float PanelMeterSources::outputGr() const
{
    return (float) processor.outputGrSmoother.getCurrentValue();
}

float PanelMeterSources::sectionGr() const
{
    return sectionGrOf (readingOf (processor.subProcessor1), readingOf (processor.subProcessor2), overDriveUp());
}

float PanelMeterSources::dynamicsLimiterReduction() const
{
    return lampReductionOf (readingOf (processor.subProcessor1), readingOf (processor.subProcessor2), overDriveUp());
}

// Reductions of 5 dB or more show fully and 0 dB not at all; the 0.1 power lifts small ones
// steeply, so 0.5 dB gives 0.1^0.1 ≈ 0.79.
float PanelMeterSources::lampOpacity (float reductionDb) noexcept
{
    return std::pow (juce::jmin (std::abs (reductionDb) / 5.0f, 1.0f), 0.1f);
}
