/*
 * Drives one compressor section through single blocks and short runs of blocks, then checks the
 * audible and metered results. It covers look-ahead delay, drift bounds and timing, stereo link,
 * meter ramps, the detector's filter response, the limiter, oversampling latency, the band and
 * side-chain switches, empty and non-finite blocks, determinism and allocation-free processing.
 * Each test builds fresh Section fixtures under a ManualClock, so drift timing moves only when the
 * test advances it. It prepares them, sets entries through parameterChanged, and compares against
 * expected values or against a twin section fed the same way. makePlain and configure hold the
 * shared settings; ramp and segment build and slice the input.
 */
#include "SubProcessorFixture.h"

#include "support/AllocationCounter.h"
#include "processor/Globals.h"

#include <complex>
#include <set>

using namespace sectiontest;
using Param = SubProcessor::SubProcessorParams;

namespace
{
    // Plain compression: no bands, no saturation, so a gain of 1 leaves the
    // signal bit for bit.
    void makePlain (Section& s)
    {
        s.set (Param::SubSw, 1);
        s.set (Param::SoulSw, 0);
        s.set (Param::Threshold, -40.0f);
        s.set (Param::Ratio, 4.0f);
    }

    // Each channel holds (i + 1) / 1000, so every sample is distinct, non-zero and rising, and a
    // delayed copy can be matched sample by sample; sample 0 is 0.001 and sample 511 is 0.512.
    juce::AudioBuffer<double> ramp (int channels, int samples)
    {
        juce::AudioBuffer<double> buffer (channels, samples);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (c, i, (i + 1) / 1000.0);

        return buffer;
    }

    // Copies length samples from start on every channel into a new buffer, so one long signal can
    // be fed as consecutive blocks; start + length must stay within source.
    juce::AudioBuffer<double> segment (const juce::AudioBuffer<double>& source, int start, int length)
    {
        juce::AudioBuffer<double> part (source.getNumChannels(), length);

        for (int c = 0; c < source.getNumChannels(); ++c)
            part.copyFrom (c, 0, source, c, start, length);

        return part;
    }
}

TEST (SubProcessorChain, LookAheadDelaysOnlyTheFirstSectionsAudioAndGain)
{
    // Kept alive for its side effect: while it exists the millisecond counter the sections read
    // stays pinned.
    ManualClock clock;
    constexpr int length = 512, half = 256, stepAt = 300;

    const auto input = ramp (2, length);
    // The detector is silent up to sample 300 and 1.0 from there on, so the first gain reduction
    // can be placed to the sample.
    juce::AudioBuffer<double> sidechain (2, length);
    sidechain.clear();
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (sidechain.getWritePointer (c) + stepAt, 1.0, length - stepAt);

    for (const bool first : { true, false })
    {
        // The same settings run once as the first section (index 0) and once as the second (index
        // 1); only the first is expected to delay audio and gain.
        Section s (first ? "processor1" : "processor2", first ? 0 : 1);
        s.prepare();
        makePlain (s);
        s.set (Param::LookAhead, 1);
        // Look-ahead on must size the delay at 96 samples at this 48 kHz rate; the expectations
        // below depend on that figure.
        ASSERT_EQ (s.section.compressor->lookAheadSamples, 96);

        // Two blocks, so the rings must carry over from one block to the next.
        juce::AudioBuffer<double> output (2, length);
        for (int start : { 0, half })
        {
            auto main = segment (input, start, half);
            auto detector = segment (sidechain, start, half);
            s.section.process (main, detector);

            for (int c = 0; c < 2; ++c)
                output.copyFrom (c, start, main, c, 0, half);
        }

        // For the first section the output is the input 96 samples late, and the first reduced
        // sample comes 48 samples after the step at 348; for the second, audio is not delayed and
        // reduction starts on the step itself.
        const int audioDelay = first ? 96 : 0;
        const int firstReduced = first ? stepAt + 48 : stepAt;

        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < firstReduced; ++i)
            {
                // Before reduction starts, makePlain's unity gain must pass samples bit for bit;
                // with the delay, samples 0 to 95 are the ring's initial zeros, and output sample
                // 200 must equal input sample 104, which is 0.105.
                const auto expected = i < audioDelay ? 0.0 : input.getSample (c, i - audioDelay);
                ASSERT_EQ (output.getSample (c, i), expected) << (first ? "processor1" : "processor2") << " sample " << i;
            }

            // The ramp is positive, so any reduction pulls the first affected sample below its
            // delayed input value.
            EXPECT_LT (output.getSample (c, firstReduced), input.getSample (c, firstReduced - audioDelay))
                << (first ? "processor1" : "processor2");
        }
    }
}

TEST (SubProcessorChain, RatioAndPeakDriftsStayInsideTheirBounds)
{
    // base is the floor the compressor ratio must never go below for this section, ratio entry and
    // feel setting; drift may lift it by at most 0.1 %.
    struct Case
    {
        const char* name;
        float ratio, ratioFeel, base;
    };

    const Case cases[] = {
        { "processor1", 3.0f, 0.0f, 6.85408f },
        { "processor1", 3.0f, 1.0f, 6.472132f },
        { "processor1", 6.0f, 0.0f, 35.888f },
        { "processor2", 3.92704f, 0.0f, 3.92704f },
    };

    for (const auto& c : cases)
    {
        ManualClock clock;
        Section s (c.name);
        s.prepare();
        s.set (Param::RatioFeel, c.ratioFeel);
        s.set (Param::Ratio, c.ratio);

        std::set<double> ratios, gains;

        // 300 blocks with the clock stepped 10 ms after each span 3 s, which takes in many drift
        // periods.
        for (int block = 0; block < 300; ++block)
        {
            auto main = sine (2, 64, 440.0, 0.1);
            auto detector = sine (2, 64, 440.0, 0.1);
            s.section.process (main, detector);
            clock.advance (10);

            // Read after every block, so a single excursion outside the bounds fails at once
            // rather than being averaged away.
            const double ratio = s.section.compressor->ratio;
            ASSERT_GE (ratio, (double) c.base) << c.name;
            ASSERT_LE (ratio, (double) c.base * 1.001) << c.name;
            ratios.insert (ratio);

            // All four values per peak share one narrow range starting at 1; only the left gain is
            // collected to show that the peak moves.
            for (auto* peak : { s.section.driftPeak800.get(), s.section.driftPeak2520.get() })
            {
                for (const auto value : { peak->gain[0].load(), peak->gain[1].load(), peak->q[0].load(), peak->q[1].load() })
                {
                    ASSERT_GE (value, 1.0f);
                    ASSERT_LT (value, 1.0035f);
                }

                gains.insert (peak->gain[0].load());
            }
        }

        // Counting distinct readings proves the drift really moves within its bounds instead of
        // sitting on the floor.
        EXPECT_GT (ratios.size(), 10u) << c.name << ": the ratio should wander";
        EXPECT_GT (gains.size(), 10u) << c.name << ": the peaks should wander";
    }
}

TEST (SubProcessorChain, EachDriftWaitsForItsOwnPeriod)
{
    struct Case
    {
        const char* what;
        // Pointer to the section member that records when that drift last fired, read through
        // s.section.*lastTime below.
        std::uint64_t SubProcessor::*lastTime;
        std::uint32_t tooEarly, lateEnough;
    };

    // Periods: 39, 16 and 7 ms, stretched by at most 0.15 %.
    const Case cases[] = {
        { "ratio", &SubProcessor::lastRatioDriftMs, 38, 40 },
        { "800 Hz", &SubProcessor::lastPeak800DriftMs, 15, 17 },
        { "2520 Hz", &SubProcessor::lastPeak2520DriftMs, 6, 8 },
    };

    for (const auto& c : cases)
    {
        ManualClock clock;
        Section s;
        s.prepare();

        auto main = sine (2, 32, 100.0, 0.1);
        auto detector = sine (2, 32, 100.0, 0.1);
        // start is the pinned counter value, 1000000 from ManualClock's constructor.
        const auto start = ManualClock::now();

        s.section.process (main, detector);
        EXPECT_EQ (s.section.*c.lastTime, start) << c.what << ": the first block fires every drift";

        // Advancing just under the period must leave the timestamp alone. The rest of the step to
        // lateEnough crosses it, and the recorded time is the clock at that block, not start plus
        // the nominal period.
        clock.advance (c.tooEarly);
        s.section.process (main, detector);
        EXPECT_EQ (s.section.*c.lastTime, start) << c.what;

        clock.advance (c.lateEnough - c.tooEarly);
        s.section.process (main, detector);
        EXPECT_EQ (s.section.*c.lastTime, start + c.lateEnough) << c.what;
    }
}

TEST (SubProcessorChain, StereoLinkSharesTheGainReductionOfALoudChannel)
{
    struct Case
    {
        float link;
        int enabled;
        bool expectEqual;
    };

    // Full link enabled, link 0, and full link with the link switch off; only the first should
    // share the left channel's reduction.
    const Case cases[] = { { 100.0f, 1, true }, { 0.0f, 1, false }, { 100.0f, 0, false } };

    for (const auto& c : cases)
    {
        ManualClock clock;
        Section s;
        s.prepare();
        makePlain (s);
        s.set (Param::Link, c.link);
        s.section.linkEnabled = c.enabled;

        auto main = sine (2, 512, 220.0, 0.5);
        auto detector = sine (2, 512, 100.0, 1.0);
        // The right detector channel is silenced, so only the left drives reduction and the right
        // can be reduced only through the link.
        detector.clear (1, 0, 512);
        s.section.process (main, detector);

        const auto left = s.section.getGainReductionLeft();
        const auto right = s.section.getGainReductionRight();
        EXPECT_GT (left, 1.0) << "link " << c.link;

        if (c.expectEqual)
        {
            // Main carries the same sine on both channels, so equal gains under full link must
            // make the two output channels identical sample by sample.
            EXPECT_EQ (left, right) << "link " << c.link;
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (main.getSample (0, i), main.getSample (1, i)) << "sample " << i;
        }
        else
        {
            // Without link the silent right detector yields no reduction at all, so the right
            // meter reads exactly 0.
            EXPECT_EQ (right, 0.0) << "link " << c.link << " enabled " << c.enabled;
        }
    }
}

TEST (SubProcessorChain, PartialLinkMovesEachDetectorChannelTowardsTheirMean)
{
    // Link 50 turns (L, R) into (0.75 L + 0.25 R, 0.25 L + 0.75 R). The detector
    // filters are linear and the same on both channels, so an unlinked section
    // fed that mix up front must apply (all but) the same gains.
    ManualClock clock;
    Section linked, premixed;

    for (auto* s : { &linked, &premixed })
    {
        s->prepare();
        makePlain (*s);
    }

    linked.set (Param::Link, 50.0f);
    premixed.set (Param::Link, 0.0f);

    // Sample offsets keep the sines continuous over four blocks, so both sections' detector states
    // evolve together across block boundaries.
    for (int block = 0; block < 4; ++block)
    {
        auto detector = sine (2, 512, 100.0, 1.0, block * 512);
        detector.clear (1, 0, 512);
        juce::AudioBuffer<double> mixed (2, 512);
        // Only the left detector channel is loud, so the pre-mix is 0.75 L on the left and 0.25 L
        // on the right.
        juce::FloatVectorOperations::copyWithMultiply (mixed.getWritePointer (0), detector.getReadPointer (0), 0.75, 512);
        juce::FloatVectorOperations::copyWithMultiply (mixed.getWritePointer (1), detector.getReadPointer (0), 0.25, 512);

        auto mainA = sine (2, 512, 220.0, 0.5, block * 512);
        auto mainB = mainA;
        linked.section.process (mainA, detector);
        premixed.section.process (mainB, mixed);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_NEAR (mainA.getSample (c, i), mainB.getSample (c, i), 1e-6) << "channel " << c << " sample " << i;
    }

    // The right channel is reduced only through its 25 % share of the left, so it must be reduced,
    // but less than the left.
    EXPECT_GT (linked.section.getGainReductionRight(), 1.0);
    EXPECT_GT (linked.section.getGainReductionLeft(), linked.section.getGainReductionRight());
}

TEST (SubProcessorChain, MonoSignalMetersOnlyTheLeftChannel)
{
    for (const float lookAhead : { 0.0f, 1.0f })
    {
        ManualClock clock;
        Section s;
        // Single-channel preparation, run with the oversampled soul path in both look-ahead
        // states.
        s.prepare (1);
        s.set (Param::Threshold, -30.0f);
        s.set (Param::Ratio, 5.0f);
        s.set (Param::Link, 100.0f);
        s.set (Param::LookAhead, lookAhead);
        s.set (Param::SoulSw, 1);
        s.set (Param::OsType, 0);
        s.set (Param::OsSw, 1);

        auto main = sine (1, 512, 200.0, 0.8);
        auto detector = sine (1, 512, 200.0, 0.8);
        s.section.process (main, detector);

        const auto left = s.section.getGainReductionLeft();
        EXPECT_GT (left, 0.5) << "look-ahead " << lookAhead;
        // At link 100 the right meter still stays at zero with one channel, and the mean works
        // over two channels, so it is exactly half the left.
        EXPECT_EQ (s.section.getGainReductionRight(), 0.0) << "look-ahead " << lookAhead;
        EXPECT_EQ (s.section.getGainReductionMean(), left / 2.0) << "look-ahead " << lookAhead;

        // Oversampling and look-ahead must not produce NaN or infinity when only one channel
        // exists.
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (main.getSample (0, i)));
    }
}

TEST (SubProcessorChain, MetersFallLinearlyOverTheirRampsOnceReductionStops)
{
    ManualClock clock;
    // With 480-sample blocks the 24000-sample left and right ramps take exactly 50 blocks and the
    // 19200-sample mean ramp 40.
    constexpr int n = 480;
    Section s;
    s.prepare (2, n);
    makePlain (s);
    // A short release lets the reduction end within a few silent blocks.
    s.set (Param::Release, 1.0f);

    auto loud = sine (2, n, 100.0, 1.0);
    auto silence = constant (2, n, 0.0);
    // A steady 0.25 main signal makes any remaining reduction show up as a bitwise difference from
    // level.
    const auto level = constant (2, n, 0.25);

    auto main = level;
    s.section.process (main, loud);
    ASSERT_GT (s.section.getGainReductionLeft(), 0.0);

    // Run silent detector blocks until one applies no reduction at all.
    bool unreduced = false;
    for (int block = 0; block < 20 && ! unreduced; ++block)
    {
        main = level;
        s.section.process (main, silence);
        // The meters are read from here on, so their ramps are timed from the first fully
        // unreduced block.
        unreduced = identical (main, level);
    }
    ASSERT_TRUE (unreduced);

    struct Case
    {
        const char* what;
        std::function<double()> read;
        int rampSamples;
    };

    const Case cases[] = {
        { "left", [&] { return s.section.getGainReductionLeft(); }, 24000 },
        { "right", [&] { return s.section.getGainReductionRight(); }, 24000 },
        { "mean", [&] { return s.section.getGainReductionMean(); }, 19200 },
    };

    // Each meter falls from its own starting value, which must be above zero for a fall to be
    // measured.
    double startValues[3];
    for (int i = 0; i < 3; ++i)
    {
        startValues[i] = cases[i].read();
        ASSERT_GT (startValues[i], 0.0) << cases[i].what;
    }

    for (int block = 1; block <= 50; ++block)
    {
        main = level;
        s.section.process (main, silence);

        for (int i = 0; i < 3; ++i)
        {
            // The expected value runs in a straight line from the start to zero. After block 25
            // the left meter is at half its start, 12000 of 24000 samples. The mean reaches 0 at
            // block 40 and must stay there for the last 10 blocks.
            const auto fallen = block * n;
            const auto expected = fallen >= cases[i].rampSamples ? 0.0
                                                                 : startValues[i] * (1.0 - (double) fallen / cases[i].rampSamples);
            ASSERT_NEAR (cases[i].read(), expected, 1e-9) << cases[i].what << " after block " << block;
        }
    }
}

TEST (SubProcessorChain, DetectorAddsTwoVoiceBandsAndShelvesEverythingBelow9kHz)
{
    // Reference response from the framework's own cookbook designs: the signal
    // plus band-passes at 666 and 2530 Hz, then shelves at 700, 45 and 9000 Hz
    // and a peak at 45 Hz.
    using Design = juce::dsp::IIR::ArrayCoefficients<double>;
    using Complex = std::complex<double>;

    // Evaluates a biquad given as {b0, b1, b2, a0, a1, a2} at hz; z here is e^-jω, the unit delay,
    // so both polynomials are in powers of z^-1.
    const auto response = [] (const std::array<double, 6>& b, double hz) {
        const auto z = std::polar (1.0, -juce::MathConstants<double>::twoPi * hz / sampleRate);
        return (b[0] + b[1] * z + b[2] * z * z) / (b[3] + b[4] * z + b[5] * z * z);
    };

    // Magnitude of 1 plus both band-passes, times the three shelves and the peak: the response the
    // detector path is expected to apply.
    const auto expectedGain = [&] (double hz) {
        const Complex bands = 1.0 + response (Design::makeBandPass (sampleRate, 666.0, 1.0), hz)
                              + response (Design::makeBandPass (sampleRate, 2530.0, 1.0), hz);
        return std::abs (bands * response (Design::makeHighShelf (sampleRate, 700.0, 1.0, 1.0), hz)
                         * response (Design::makeHighShelf (sampleRate, 45.0, 0.707f, 1.0034598f), hz)
                         * response (Design::makeLowShelf (sampleRate, 9000.0, 0.707f, 1.7041193f), hz)
                         * response (Design::makePeakFilter (sampleRate, 45.0, 0.707f, 1.0046158f), hz));
    };

    for (const double hz : { 45.0, 200.0, 666.0, 2530.0, 9000.0, 16000.0 })
    {
        ManualClock clock;
        Section s;
        s.prepare();
        s.set (Param::SubSw, 1);

        double sumOfSquares = 0.0;
        int counted = 0;

        // The first 100 blocks let the filters settle; only blocks 100 to 124 (12800 samples) of
        // detector channel 0 are measured.
        for (int block = 0; block < 125; ++block)
        {
            auto main = sine (2, 512, hz, 0.1, block * 512);
            auto detector = main;
            s.section.process (main, detector);

            for (int i = 0; block >= 100 && i < 512; ++i, ++counted)
                sumOfSquares += juce::square (s.section.detectorBuffer.getSample (0, i));
        }

        // For a sine, RMS times √2 is the peak, so dividing by the input amplitude 0.1 gives the
        // measured gain, which must lie within 0.2 % of the reference.
        const auto amplitude = std::sqrt (2.0 * sumOfSquares / counted);
        EXPECT_NEAR (amplitude / 0.1, expectedGain (hz), 0.002 * expectedGain (hz)) << hz << " Hz";
    }
}

TEST (SubProcessorChain, DetectorLimiterRunsOnlyForANegativeDynamicsValueWhileEnabled)
{
    struct Case
    {
        float dynamics;
        int enabled;
        bool runs;
    };

    // Both signed zeros are covered so that -0.0 counts as zero rather than as negative; -6 must
    // run only while the limiter switch is on.
    const Case cases[] = { { 0.0f, 1, false }, { -0.0f, 1, false }, { -6.0f, 1, true }, { -6.0f, 0, false } };

    for (const auto& c : cases)
    {
        ManualClock clock;
        Section s;
        s.prepare();
        makePlain (s);
        s.set (Param::Dynamics, c.dynamics);
        s.section.dynamicsEnabled = c.enabled;

        auto main = sine (2, 512, 100.0, 0.5);
        auto detector = sine (2, 512, 100.0, 1.0);
        s.section.process (main, detector);

        // The limiter has two stages, and positive reduction in either means it processed the
        // detector.
        const auto limiterReduction = s.section.dynamicsLimiter->firstStage.gainReductionDb.getCurrentValue()
                                      + s.section.dynamicsLimiter->secondStage.gainReductionDb.getCurrentValue();
        EXPECT_EQ (limiterReduction > 0.0, c.runs) << "dynamics " << c.dynamics << " enabled " << c.enabled;
    }
}

TEST (SubProcessorChain, PostChainIsOversampledOnlyWithSoulAndOsOn)
{
    struct Case
    {
        float soul, os, osType;
    };

    // Fields are soul, os and osType: both switches on with two oversampler types, then each
    // switch off in turn.
    const Case cases[] = { { 1, 1, 0 }, { 1, 1, 1 }, { 1, 0, 1 }, { 0, 1, 1 } };

    for (const auto& c : cases)
    {
        ManualClock clock;
        Section s;
        s.prepare();
        s.set (Param::SubSw, 1);
        s.set (Param::OsType, c.osType);
        s.set (Param::SoulSw, c.soul);
        s.set (Param::OsSw, c.os);

        // A single 0.5 impulse at sample 100 on both channels; the silent detector keeps
        // compression out, so the output peak shows only the chain's delay.
        auto main = constant (2, 512, 0.0);
        main.setSample (0, 100, 0.5);
        main.setSample (1, 100, 0.5);
        auto detector = constant (2, 512, 0.0);
        s.section.process (main, detector);

        const auto shift = (int) s.section.latencySamples.load();
        // Latency is non-zero only when soul and OS are both on, whatever the type.
        EXPECT_EQ (shift > 0, c.soul != 0 && c.os != 0);

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto* samples = main.getReadPointer (ch);
            const auto peak = (int) (std::max_element (samples, samples + 512, [] (double a, double b) { return std::abs (a) < std::abs (b); }) - samples);
            // The largest magnitude must sit at 100 plus the reported latency; one sample of slack
            // allows for the oversampling filters spreading the impulse.
            EXPECT_NEAR (peak, 100 + shift, 1) << "soul " << c.soul << " os " << c.os << " type " << c.osType;
        }
    }
}

TEST (SubProcessorChain, SubSwitchSkipsBothBands)
{
    for (const float sub : { 1.0f, 0.0f })
    {
        ManualClock clock;
        Section s;
        s.prepare();
        s.set (Param::SubSw, sub);

        // A silent detector applies no compression, so any change to the constant 0.3 comes from
        // the bands; Sub SW 1 must leave it bit for bit, and 0 must alter it.
        const auto input = constant (2, 512, 0.3);
        auto main = input;
        auto detector = constant (2, 512, 0.0);
        s.section.process (main, detector);

        EXPECT_EQ (identical (main, input), sub != 0.0f) << "Sub SW " << sub;
    }
}

TEST (SubProcessorChain, SideChainHighPassRunsOnlyAboveStepZeroAndWhileEnabled)
{
    struct Case
    {
        float step;
        int enabled;
        bool filtered;
    };

    const Case cases[] = { { 0.0f, 1, false }, { 3.0f, 0, false }, { 3.0f, 1, true } };

    for (const auto& c : cases)
    {
        ManualClock clock;
        Section withFilter, withoutFilter;

        for (auto* s : { &withFilter, &withoutFilter })
        {
            s->prepare();
            makePlain (*s);
            s->set (Param::ScHpf, c.step);
            s->section.scHpfEnabled = c.enabled;
        }

        // The twin differs only in having its side-chain high-pass bypassed, so any difference in
        // main comes from that filter.
        withoutFilter.section.scHighPass->bypassed = true;

        for (int block = 0; block < 8; ++block)
        {
            auto mainA = sine (2, 512, 1000.0, 0.5, block * 512);
            auto mainB = mainA;
            // A constant 0.5 detector is pure DC, which a high-pass removes as it settles,
            // changing the gain the compressor applies.
            auto detectorA = constant (2, 512, 0.5);
            auto detectorB = detectorA;
            withFilter.section.process (mainA, detectorA);
            withoutFilter.section.process (mainB, detectorB);

            // Compared only on the last of 8 blocks, after the filter has had time to act.
            if (block == 7)
            {
                EXPECT_EQ (identical (mainA, mainB), ! c.filtered) << "step " << c.step << " enabled " << c.enabled;
            }
        }
    }
}

TEST (SubProcessorChain, AnEmptyBlockChangesNothing)
{
    ManualClock clock;
    // Two sections with identical settings and input; only touched receives the empty block.
    Section touched, untouched;

    for (auto* s : { &touched, &untouched })
    {
        s->prepare();
        s->set (Param::SoulSw, 1);
        s->set (Param::OsSw, 1);
        s->set (Param::LookAhead, 1);
        s->set (Param::Threshold, -30.0f);
    }

    auto mainA = sine (2, 512, 300.0, 0.8);
    auto mainB = mainA;
    auto detectorA = sine (2, 512, 300.0, 0.8);
    auto detectorB = detectorA;
    touched.section.process (mainA, detectorA);
    untouched.section.process (mainB, detectorB);

    const auto meters = std::make_tuple (touched.section.getGainReductionLeft(), touched.section.getGainReductionRight(),
                                         touched.section.getGainReductionMean());
    const double ratio = touched.section.compressor->ratio;
    // Meters, ratio and look-ahead write position are snapshotted here, and the empty block must
    // leave all of them unchanged.
    const auto writePosition = touched.section.compressor->lookAheadWritePosition;

    // The clock moves 100 ms first, so the empty block falls where drifts would be due. The shared
    // clock moves for untouched too, so an identical next block shows the empty call left no
    // drift, ring or filter state behind.
    clock.advance (100);
    juce::AudioBuffer<double> empty (2, 0), emptyDetector (2, 0);
    touched.section.process (empty, emptyDetector);

    EXPECT_EQ (std::make_tuple (touched.section.getGainReductionLeft(), touched.section.getGainReductionRight(),
                                touched.section.getGainReductionMean()),
               meters);
    EXPECT_EQ (touched.section.compressor->ratio, ratio);
    EXPECT_EQ (touched.section.compressor->lookAheadWritePosition, writePosition);

    mainA = sine (2, 512, 300.0, 0.8, 512);
    mainB = mainA;
    detectorA = sine (2, 512, 300.0, 0.8, 512);
    detectorB = detectorA;
    touched.section.process (mainA, detectorA);
    untouched.section.process (mainB, detectorB);
    EXPECT_TRUE (identical (mainA, mainB));
}

TEST (SubProcessorChain, NonFiniteInputDoesNotLatch)
{
    ManualClock clock;
    Section s;
    s.prepare();
    s.set (Param::SoulSw, 1);
    s.set (Param::OsSw, 1);
    s.set (Param::LookAhead, 1);
    // Every optional stage is on (oversampled soul, look-ahead, detector limiter, side-chain
    // filter), so a non-finite value latched in any of them would show.
    s.set (Param::Dynamics, -6.0f);
    s.set (Param::ScHpf, 3.0f);
    s.set (Param::Threshold, -30.0f);

    auto main = sine (2, 512, 300.0, 0.5);
    auto detector = sine (2, 512, 300.0, 0.5);
    // NaN in the main signal and infinity in the detector, on different channels and samples.
    main.setSample (0, 10, std::numeric_limits<double>::quiet_NaN());
    detector.setSample (1, 20, std::numeric_limits<double>::infinity());
    s.section.process (main, detector);

    // 39 clean blocks, with drifts firing, flush the bad values through rings and filter states;
    // only the last block is checked.
    for (int block = 1; block < 40; ++block)
    {
        main = sine (2, 512, 300.0, 0.5, block * 512);
        detector = main;
        s.section.process (main, detector);
        clock.advance (10);
    }

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (main.getSample (c, i))) << "channel " << c << " sample " << i;

    EXPECT_TRUE (std::isfinite (s.section.getGainReductionLeft()));
    EXPECT_TRUE (std::isfinite (s.section.getGainReductionRight()));
    EXPECT_TRUE (std::isfinite (s.section.getGainReductionMean()));
    EXPECT_TRUE (std::isfinite (s.section.compressor->gainReductionDb.getCurrentValue()));
}

//==============================================================================
namespace
{
    // Fields in order: oversampling switch, oversampler type, soul, look-ahead.
    struct Setup
    {
        float osSw, osType, soul, lookAhead;
    };

    // Type and soul are set before OsSw, the order the processor routes them in. Fixed compressor,
    // limiter, side-chain and link values follow, so every stage is active.
    void configure (Section& s, const Setup& setup)
    {
        s.set (Param::OsType, setup.osType);
        s.set (Param::SoulSw, setup.soul);
        s.set (Param::OsSw, setup.osSw);
        s.set (Param::LookAhead, setup.lookAhead);
        s.set (Param::Threshold, -24.0f);
        s.set (Param::Ratio, 3.0f);
        s.set (Param::Dynamics, -8.0f);
        s.set (Param::ScHpf, 4.0f);
        s.set (Param::Psi, 6.0f);
        s.set (Param::Link, 60.0f);
    }

    // Seven combinations: nothing on, soul alone, look-ahead alone, and oversampled soul with
    // types 0, 1 and 2, with and without look-ahead.
    const Setup setups[] = {
        { 0, 1, 0, 0 },
        { 0, 1, 1, 0 },
        { 0, 1, 0, 1 },
        { 1, 0, 1, 0 },
        { 1, 1, 1, 1 },
        { 1, 2, 1, 0 },
        { 1, 2, 1, 1 },
    };
}

// Both sections get the fixture's seeds and read one clock, so their drifts fire at the same
// moments and draw the same values; the 7 ms steps make drifts fall on varied blocks.
TEST (SubProcessorChain, SameSeedAndClockGiveBitIdenticalOutput)
{
    for (const auto& setup : setups)
    {
        ManualClock clock;
        Section a, b;

        for (auto* s : { &a, &b })
        {
            s->prepare();
            configure (*s, setup);
        }

        for (int block = 0; block < 30; ++block)
        {
            auto mainA = sine (2, 512, 180.0, 0.7, block * 512);
            auto detectorA = sine (2, 512, 90.0, 0.9, block * 512);
            auto mainB = mainA;
            auto detectorB = detectorA;
            a.section.process (mainA, detectorA);
            b.section.process (mainB, detectorB);
            // Checked every block so the first divergence is reported with its block number.
            ASSERT_TRUE (identical (mainA, mainB)) << "block " << block << " os " << setup.osSw << " type " << setup.osType
                                                   << " soul " << setup.soul << " look-ahead " << setup.lookAhead;
            clock.advance (7);
        }
    }
}

TEST (SubProcessorChain, PreparingTwiceEqualsPreparingOnce)
{
    ManualClock clock;
    Section once, twice;
    once.prepare();
    twice.prepare();
    // The drift source is reseeded to the constructor's value between the two calls, so any
    // difference after the second prepare must come from state the first one left behind.
    twice.section.driftSource.setSeed (1234);
    twice.prepare();

    for (auto* s : { &once, &twice })
        configure (*s, { 1, 1, 1, 1 });

    for (int block = 0; block < 10; ++block)
    {
        auto mainA = sine (2, 512, 180.0, 0.7, block * 512);
        auto detectorA = mainA;
        auto mainB = mainA;
        auto detectorB = mainA;
        once.section.process (mainA, detectorA);
        twice.section.process (mainB, detectorB);
        ASSERT_TRUE (identical (mainA, mainB)) << "block " << block;
        clock.advance (7);
    }
}

TEST (SubProcessorChain, ProcessingAllocatesNothingOncePrepared)
{
    if (! testutil::AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation counting is unavailable here";

    for (const auto& setup : setups)
    {
        ManualClock clock;
        Section s;
        s.prepare();
        configure (s, setup);

        // Buffers made up front: only the section's own work is counted.
        juce::AudioBuffer<double> mains[3] = { sine (2, 512, 180.0, 0.7), sine (2, 256, 180.0, 0.7), sine (2, 37, 180.0, 0.7) };
        juce::AudioBuffer<double> detectors[3] = { sine (2, 512, 90.0, 0.9), sine (2, 256, 90.0, 0.9), sine (2, 37, 90.0, 0.9) };

        // Counting starts here, after buffers and preparation, so only the process calls are
        // measured.
        testutil::AllocationCounter counter;

        for (int round = 0; round < 4; ++round)
            for (int i = 0; i < 3; ++i)
                s.section.process (mains[i], detectors[i]);

        EXPECT_EQ (counter.count(), 0) << "os " << setup.osSw << " type " << setup.osType << " soul " << setup.soul
                                       << " look-ahead " << setup.lookAhead;
    }
}
