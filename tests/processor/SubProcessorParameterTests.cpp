/*
 * Checks how parameter entries land in a section's parts: side-chain high-pass frequencies from
 * the step tables and the feel switch, compressor and limiter values, ignored entries, constructed
 * defaults, reported latency, and the gain-reduction meters' starting state and ramp lengths. Each
 * test builds a fresh Section, prepares it where the target objects need it, sets entries through
 * parameterChanged and reads the fields directly.
 */
#include "SubProcessorFixture.h"

#include <functional>

using namespace sectiontest;
using Param = SubProcessor::SubProcessorParams;

TEST (SubProcessorParameters, SideChainHighPassFollowsTheStepTablesAndTheFeelSwitch)
{
    Section s;
    s.prepare();

    // Both channels' filter frequencies are read together, so one comparison also shows that they
    // agree.
    const auto frequency = [&] { return std::make_pair (s.section.scHighPass->frequency[0].load(),
                                                        s.section.scHighPass->frequency[1].load()); };

    s.set (Param::ScHpf, 3.0f);
    // Compared exactly, so the frequency must equal the table entry as a stored float.
    EXPECT_EQ (frequency(), std::make_pair (30.757f, 30.757f));

    // The feel switch re-reads the stored step: no new Sc/HPF value is needed.
    s.set (Param::ScHpfFeel, 1.0f);
    EXPECT_EQ (frequency(), std::make_pair (25.34f, 25.34f));

    s.set (Param::ScHpf, 9.7f);
    // The feel switch is still on here, so this step is read from the feel-on table.
    EXPECT_EQ (frequency().first, 373.696f);

    // Step 0 has no table frequency; the filter rests at 5 Hz.
    s.set (Param::ScHpf, 0.0f);
    EXPECT_EQ (frequency().first, 5.0f);
}

TEST (SubProcessorParameters, SideChainHighPassOfAnUnknownSectionRestsAt5Hz)
{
    // A section named processor3 at index 2 has no table, so even a non-zero step leaves the
    // filter at 5 Hz.
    Section s ("processor3", 2);
    s.prepare();
    s.set (Param::ScHpf, 5.0f);
    EXPECT_EQ (s.section.scHighPass->frequency[0].load(), 5.0f);
}

TEST (SubProcessorParameters, EntriesReachTheCompressorAndLimiter)
{
    struct Case
    {
        const char* what;
        Param entry;
        float value;
        std::function<double (SubProcessor&)> read;
        double expected;
    };

    // Knee steps are truncated, so 2.9 gives the step 2 value; PSI maps linearly, with 0 giving
    // 100, 10 giving 253 and 5 their midpoint 176.5.
    const Case cases[] = {
        { "knee step 2.9 reads step 2", Param::Knee, 2.9f, [] (SubProcessor& p) { return p.compressor->kneeDb.load(); }, (double) 2.912f },
        { "knee step 4", Param::Knee, 4.0f, [] (SubProcessor& p) { return p.compressor->kneeDb.load(); }, (double) 7.625f },
        { "PSI 0", Param::Psi, 0.0f, [] (SubProcessor& p) { return (double) p.compressor->ballistics.tauFactor; }, 100.0 },
        { "PSI 10", Param::Psi, 10.0f, [] (SubProcessor& p) { return (double) p.compressor->ballistics.tauFactor; }, 253.0 },
        { "PSI 5", Param::Psi, 5.0f, [] (SubProcessor& p) { return (double) p.compressor->ballistics.tauFactor; }, 176.5 },
        { "threshold", Param::Threshold, -17.5f, [] (SubProcessor& p) { return p.compressor->thresholdDb.load(); }, -17.5 },
        { "attack", Param::Attack, 6.85408f, [] (SubProcessor& p) { return p.compressor->attackMs.load(); }, (double) 6.85408f },
        { "release", Param::Release, 929.0826f, [] (SubProcessor& p) { return p.compressor->releaseMs.load(); }, (double) 929.0826f },
        { "dynamics sets the detector limiter", Param::Dynamics, -12.0f,
          [] (SubProcessor& p) { return p.dynamicsLimiter->secondStage.thresholdDb.load(); }, -12.0 },
    };

    for (const auto& c : cases)
    {
        Section s;
        s.prepare();
        s.set (c.entry, c.value);
        EXPECT_EQ (c.read (s.section), c.expected) << c.what;
        // The stored entry keeps the raw value, such as 2.9 for the knee, even where the target
        // uses a truncated step.
        EXPECT_EQ (s.section.paramValues[(size_t) c.entry].load(), c.value) << c.what;
    }
}

TEST (SubProcessorParameters, RetiredAndUnknownEntriesChangeNothing)
{
    Section s;
    s.prepare();

    float before[SubProcessor::numParams];
    for (int i = 0; i < SubProcessor::numParams; ++i)
        before[i] = s.section.paramValues[(size_t) i].load();

    // Entries 11, 18 and 40 and the negative -1 must be ignored: stored values, latency and knee
    // all stay as prepared.
    for (int entry : { 11, 18, 40, -1 })
        s.set (static_cast<Param> (entry), 7.0f);

    for (int i = 0; i < SubProcessor::numParams; ++i)
        EXPECT_EQ (s.section.paramValues[(size_t) i].load(), before[i]) << "entry " << i;

    EXPECT_EQ (s.section.latencySamples.load(), 0.0f);
    EXPECT_EQ (s.section.compressor->kneeDb, 0.0);
}

TEST (SubProcessorParameters, ConstructedValues)
{
    // Not prepared: these are the values straight from construction, with OsSw 1, Link 4 and every
    // other entry 0.
    Section s;

    for (int i = 0; i < SubProcessor::numParams; ++i)
    {
        const auto expected = i == Param::OsSw ? 1.0f : i == Param::Link ? 4.0f
                                                                         : 0.0f;
        EXPECT_EQ (s.section.paramValues[(size_t) i].load(), expected) << "entry " << i;
    }

    EXPECT_EQ (s.section.name, "processor1");
    EXPECT_EQ (s.section.compressor->name, "processor1");
}

TEST (SubProcessorParameters, LatencyCountsTheOversamplerOnlyWhileSoulIsOn)
{
    struct Case
    {
        float osType, osSw, soul;
        bool expectOversamplerLatency;
    };

    const Case cases[] = {
        { 1, 1, 0, false },
        { 1, 0, 1, false },
        { 1, 1, 1, true },
        { 2, 1, 1, true },
        { 0, 1, 1, true },
        { 0, 0, 0, false },
    };

    for (const auto& c : cases)
    {
        Section s;
        s.prepare();
        // As the processor routes them: Soul first, then OS SW re-applied.
        s.set (Param::OsType, c.osType);
        s.set (Param::SoulSw, c.soul);
        s.set (Param::OsSw, c.osSw);

        // The expectation uses whatever latency the oversampler reports, so it holds for any
        // oversampler design; the check below keeps that figure from being trivially zero.
        const auto oversamplerLatency = (float) s.section.oversampler->latency.load();
        const auto expected = c.expectOversamplerLatency ? oversamplerLatency : 0.0f;
        EXPECT_EQ (s.section.latencySamples.load(), expected) << "type " << c.osType << " os " << c.osSw << " soul " << c.soul;

        if (c.expectOversamplerLatency)
        {
            EXPECT_GT (oversamplerLatency, 0.0f);
        }
    }

    // With soul on and OS type 0, the reported latency is exactly 20 samples.
    Section ownPath;
    ownPath.prepare();
    ownPath.set (Param::SoulSw, 1);
    ownPath.set (Param::OsType, 0);
    ownPath.set (Param::OsSw, 1);
    EXPECT_EQ (ownPath.section.latencySamples.load(), 20.0f);
}

TEST (SubProcessorPreparation, MetersStartAtMinus50AndRampOverTheirLengths)
{
    Section s;
    s.prepare();

    struct Case
    {
        const char* what;
        // A reference to the meter itself, so the loop can drive the ramp directly.
        juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear>& meter;
        double published;
        int rampSteps;
    };

    const Case cases[] = {
        { "left", s.section.grMeterLeft, s.section.getGainReductionLeft(), 24000 },
        { "right", s.section.grMeterRight, s.section.getGainReductionRight(), 24000 },
        { "mean", s.section.grMeterMean, s.section.getGainReductionMean(), 19200 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.meter.getCurrentValue(), -50.0) << c.what;
        EXPECT_EQ (c.meter.getTargetValue(), -50.0) << c.what;
        EXPECT_FALSE (c.meter.isSmoothing()) << c.what;
        EXPECT_EQ (c.published, -50.0) << c.what;

        // A target change starts a linear ramp of rampSteps steps: one step short, the value is
        // still below -40, and the last step lands exactly on it.
        c.meter.setTargetValue (-40.0);
        c.meter.skip (c.rampSteps - 1);
        EXPECT_LT (c.meter.getCurrentValue(), -40.0) << c.what;
        c.meter.skip (1);
        EXPECT_EQ (c.meter.getCurrentValue(), -40.0) << c.what;
    }
}
