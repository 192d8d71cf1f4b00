/*
 * Checks that delay lines, rings and oversamplers hold nothing from an earlier run when they come
 * back into use. Each case applies its settings, switches the stage in before prepare, and feeds
 * half a second of 997 Hz sine. It then switches the stage out, streams a second of silence, and
 * switches it back in. The quarter second of silence that follows must stay below 0.001. A second
 * test uses the host bypass as the quiet period instead of a switched-out stage.
 */
#include <gtest/gtest.h>

#include "AudioPathRig.h"

#include <functional>

using namespace audiotest;

// A line, ring or oversampler that is switched out is not fed; when it is
// switched back in it must start from silence, not replay what it held from
// the last time it ran.
namespace
{
    using Settings = std::vector<std::pair<const juce::String*, float>>;
    using Switch = std::function<void (AudioPathRig&, bool in)>;

    // A case: a name, the parameters set before the stage switch, and the switch that moves the
    // stage in or out.
    struct Reentry
    {
        const char* name;
        Settings settings;
        Switch stage;
    };

    // Sets the parameter to in or out through the tree, in its own units. The ID is captured by
    // reference, so the string passed must outlive the returned function.
    Switch switchOf (const juce::String& id, float in, float out)
    {
        return [&id, in, out] (AudioPathRig& rig, bool on) { rig.set (id, on ? in : out); };
    }

    // Drives setParam on the processor directly with 1 or 0 rather than going through the
    // parameter tree as switchOf does.
    Switch overDriveFlag()
    {
        return [] (AudioPathRig& rig, bool on) { rig.processor().setParam (pODSldr, on ? 1 : 0); };
    }

    // Largest magnitude over every channel and sample, or 0 for an empty signal.
    double signalPeak (const Signal& signal)
    {
        double peak = 0.0;

        for (const auto& channel : signal)
            for (auto sample : channel)
                peak = std::max (peak, std::abs (sample));

        return peak;
    }
}

TEST (AudioPathReentry, StageSwitchedBackInStartsFromSilence)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    const Settings bypass { { &pBypassBtn, 1.0f } };
    const Settings dryOnly { { &pMixSldr, 100.0f } };

    const Reentry cases[] {
        { "LookAhead SW under Bypass", bypass, switchOf (pLookAheadBtn, 1, 0) },
        { "LookAhead SW at Mix 100", dryOnly, switchOf (pLookAheadBtn, 1, 0) },
        { "LookAhead SW, processed", {}, switchOf (pLookAheadBtn, 1, 0) },
        { "OverDrive under Bypass", { { &pOSBtn, 1 }, { &pSoulBtn, 1 }, { &pBypassBtn, 1 } }, switchOf (pODSldr, 50, 0) },
        { "OverDrive at Mix 100", { { &pOSBtn, 1 }, { &pSoulBtn, 1 }, { &pMixSldr, 100 } }, switchOf (pODSldr, 50, 0) },
        { "OverDrive flag at Mix 100", { { &pOSBtn, 1 }, { &pSoulBtn, 1 }, { &pODSldr, 50 }, { &pMixSldr, 100 } }, overDriveFlag() },
        { "limiter mode with OS SW under Bypass", { { &pOSBtn, 1 }, { &pBypassBtn, 1 } }, switchOf (pBWLimiterModeSldr, 1, 0) },
        { "limiter mode with OS SW, processed", { { &pOSBtn, 1 } }, switchOf (pBWLimiterModeSldr, 1, 0) },
        { "clipper with OS SW, processed", { { &pOSBtn, 1 } }, switchOf (pBWLimiterModeSldr, 2, 0) },
        { "OS SW, processed", {}, switchOf (pOSBtn, 1, 0) },
        { "OS SW at Mix 100", dryOnly, switchOf (pOSBtn, 1, 0) },
        { "OS SW with Soul, processed", { { &pSoulBtn, 1 } }, switchOf (pOSBtn, 1, 0) },
        { "Soul with OS SW under Bypass", { { &pOSBtn, 1 }, { &pBypassBtn, 1 } }, switchOf (pSoulBtn, 1, 0) },
        { "Soul with OS SW at Mix 100", { { &pOSBtn, 1 }, { &pMixSldr, 100 } }, switchOf (pSoulBtn, 1, 0) },
        { "OS Type of the sections, processed", { { &pOSBtn, 1 }, { &pSoulBtn, 1 } }, switchOf (pOSTypeSldr, 0, 1) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        AudioPathRig rig;

        for (const auto& [id, value] : c.settings)
            rig.set (*id, value);

        // The stage is switched in before prepare, so the processor is prepared with it active.
        c.stage (rig, true);
        rig.prepare (rate, block);

        // 24000 samples of sine fill whatever the stage holds.
        rig.run (sine (2, (int) rate / 2, 997.0, rate, 0.5), block);
        c.stage (rig, false);
        // 48000 samples of silence with the stage out; a stage that is not fed keeps its old
        // contents through this.
        rig.settle ((int) rate, block);
        c.stage (rig, true);

        const auto after = rig.run (silence (2, (int) rate / 4), block);
        // On failure, firstNonZero reports where the leftover first shows above the threshold, or
        // -1.
        EXPECT_LT (signalPeak (after), 0.001) << "at sample " << firstNonZero (after, 0.001);
    }
}

TEST (AudioPathReentry, HostBypassLeavesNothingBehindInTheChain)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;

    AudioPathRig rig;
    rig.set (pOSBtn, 1.0f);
    rig.set (pSoulBtn, 1.0f);
    rig.set (pLookAheadBtn, 1.0f);
    // Mix at 100 is the fully dry setting, as dryOnly above uses it.
    rig.set (pMixSldr, 100.0f);
    rig.prepare (rate, block);

    // The host bypass feeds only the bypass lines; the dry lines, the
    // oversamplers and the rings of the chain sit it out.
    rig.run (sine (2, (int) rate / 2, 997.0, rate, 0.5), block);
    // One second through processBlockBypassed, whose silence reaches only the bypass lines.
    rig.runBypassed (silence (2, (int) rate), block);

    // A quarter second of normal processing after the bypass must not replay the sine played
    // before it.
    EXPECT_LT (signalPeak (rig.run (silence (2, (int) rate / 4), block)), 0.001);
}
