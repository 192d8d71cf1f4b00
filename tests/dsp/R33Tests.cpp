/*
 * Tests R33, a peak equaliser whose per-channel peak gain is moved by two side-chain detectors.
 * setUp configures a band through parameterChanged, and process runs one block of main and
 * side-chain. Detector gains set the peak gain used from the next block on: at most 3 dB, as a cut
 * or a boost depending on gainDirection. Listen outputs the band-limited side-chain instead of
 * main. beginBlock and endBlock split process in two. beginInSeries runs two equalisers'
 * beginBlock in one pass and must match running them in turn bit for bit, or return false and
 * leave the block alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/AllocationCounter.h"
#include "SignalTestUtils.h"
#include "dsp/R33.h"

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    // Decibels to linear, with −100 dB and below giving exactly 0. For example, −3 dB gives about
    // 0.708.
    float gainOf (float db)
    {
        return db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f);
    }

    // A low band as the processor sets it up, with a detector that reacts hard
    // to a loud side-chain and not at all to a quiet one.
    void setUp (R33& eq, int channels = 2)
    {
        // A 1 kHz peak at Q 1 and 0 dB. Threshold −30 dB at ratio 4 with a 1 ms attack reacts
        // strongly to a loud tone. The detector band runs from 100 Hz to 8 kHz.
        eq.prepare ({ rate, (juce::uint32) blockSize, (juce::uint32) channels });
        eq.parameterChanged (R33::peakFrequency, 1000.0f);
        eq.parameterChanged (R33::peakQ, 1.0f);
        eq.parameterChanged (R33::peakGainDb, 0.0f);
        eq.parameterChanged (R33::detectorThreshold, -30.0f);
        eq.parameterChanged (R33::detectorRatio, 4.0f);
        eq.parameterChanged (R33::detectorAttack, 1.0f);
        eq.parameterChanged (R33::detectorRelease, 100.0f);
        eq.parameterChanged (R33::detectorLowPass, 8000.0f);
        eq.parameterChanged (R33::detectorHighPass, 100.0f);
    }

    juce::AudioBuffer<double> tone (int channels, int length, double amplitude, int offset = 0)
    {
        juce::AudioBuffer<double> buffer (channels, length);
        testsignal::fill (buffer, [&] (int ch, int i) {
            // A 1 kHz sine with one radian of phase between channels. Offset continues the phase,
            // so consecutive blocks join without a jump.
            return amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (offset + i) / rate + ch);
        });
        return buffer;
    }

    double largestDifference (const juce::AudioBuffer<double>& a, const juce::AudioBuffer<double>& b)
    {
        double worst = 0.0;

        // Walks a's size, so b must be at least as large.
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                worst = std::max (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));

        return worst;
    }
}

TEST (R33, DetectorMoveIsClampedToThreeDecibelsInTheChosenDirection)
{
    struct Case
    {
        float direction, staticDb, g1, g2, expected0, expected1;
    };
    // Worked cases. A cut of 5 dB is clamped to 3. Direction 0 flips the sign. Direction 2, static
    // −6 dB and a detector at −2 give a boost to −4 dB. A NaN detector leaves its channel at the
    // static 4 dB.
    const Case cases[] = {
        { 1.0f, 0.0f, -5.0f, -1.0f, -3.0f, -1.0f }, // activity cuts, at most 3 dB
        { 0.0f, 0.0f, -5.0f, -1.0f, 3.0f, 1.0f }, // activity boosts
        { 2.0f, -6.0f, -2.0f, 0.0f, -4.0f, -6.0f }, // any direction but 1 boosts
        { 1.0f, 4.0f, 0.0f, std::numeric_limits<float>::quiet_NaN(), 4.0f, 4.0f },
        { 1.0f, -100.0f, 0.0f, 0.0f, -100.0f, -100.0f }, // the floor gives 0 on both channels
    };

    for (const auto& c : cases)
    {
        R33 eq;
        setUp (eq);
        eq.parameterChanged (R33::gainDirection, c.direction);
        eq.parameterChanged (R33::peakGainDb, c.staticDb);
        // Detector gains are written directly so each case controls the move exactly.
        eq.detector1.gainDb = c.g1;
        eq.detector2.gainDb = c.g2;

        // An empty side-chain runs no detector: the move comes from the gains set above.
        juce::AudioBuffer<double> main (2, 16), sideChain (2, 0);
        main.clear();
        eq.process (main, sideChain);

        SCOPED_TRACE ("direction " + std::to_string (c.direction) + " static " + std::to_string (c.staticDb));
        EXPECT_EQ (eq.peakFilter.gain[0].load(), gainOf (c.expected0));
        EXPECT_EQ (eq.peakFilter.gain[1].load(), gainOf (c.expected1));
    }
}

TEST (R33, LoudSideChainMovesThePeakOnlyFromTheNextBlock)
{
    R33 eq;
    setUp (eq);
    eq.parameterChanged (R33::gainDirection, 1.0f);

    auto input = tone (2, blockSize, 0.5);
    auto main = input;
    // A 0.5 tone is about 36 dB over the threshold, so channel 0 asks for more than 3 dB of cut.
    eq.process (main, input);

    // The first block is filtered with the static 0 dB peak, a wire.
    EXPECT_LT (largestDifference (main, input), 1e-9);
    // The move is already stored after the first block, but that block was filtered at the static
    // gain.
    EXPECT_EQ (eq.peakFilter.gain[0].load(), gainOf (-3.0f));
    EXPECT_EQ (eq.peakFilter.gain[1].load(), gainOf (-3.0f));

    const auto next = tone (2, blockSize, 0.5, blockSize);
    auto secondMain = next;
    eq.process (secondMain, next);
    // The second block uses the −3 dB peak and so differs audibly from its input.
    EXPECT_GT (largestDifference (secondMain, next), 1e-3);

    // A ratio of 1 never moves the peak, however loud the side-chain.
    R33 flat;
    setUp (flat);
    // At ratio 1 the detector never reduces gain, so even a full-scale tone keeps the static 2 dB.
    flat.parameterChanged (R33::detectorRatio, 1.0f);
    flat.parameterChanged (R33::peakGainDb, 2.0f);
    auto loud = tone (2, blockSize, 1.0);
    flat.process (loud, loud);
    EXPECT_EQ (flat.peakFilter.gain[0].load(), gainOf (2.0f));
    EXPECT_EQ (flat.peakFilter.gain[1].load(), gainOf (2.0f));
}

TEST (R33, IdleDetectorsLeaveTheStaticPeakFilter)
{
    R33 eq;
    setUp (eq);
    eq.parameterChanged (R33::peakGainDb, 6.0f);

    // A standalone peak filter designed with the same frequency, Q and 6 dB gain is the reference.
    MSIIR reference (MSIIR::peak);
    reference.prepare ({ rate, (juce::uint32) blockSize, 2 });
    reference.frequency[0] = reference.frequency[1] = 1000.0f;
    reference.q[0] = reference.q[1] = 1.0f;
    reference.gain[0] = reference.gain[1] = gainOf (6.0f);
    reference.updateCoefficients();

    for (int b = 0; b < 4; ++b)
    {
        const auto quiet = tone (2, blockSize, 0.001, b * blockSize); // -60 dB: far under the threshold
        auto main = quiet;
        auto expected = quiet;
        eq.process (main, quiet);
        reference.process (expected);
        // With detectors idle the peak must never be redesigned or altered: the output matches the
        // reference bit for bit.
        EXPECT_EQ (largestDifference (main, expected), 0.0) << "block " << b;
    }
}

TEST (R33, AResponseDesignedElsewhereFromGainsSinceReplacedIsMendedAtTheNextBlock)
{
    // Another thread read the peak gains before this thread stored the same
    // ones again, and handed over a response from the older gains after this
    // thread's own: the next block's gains are unchanged, yet the filter must
    // not keep the older response.
    R33 eq, undisturbed;

    for (auto* e : { &eq, &undisturbed })
    {
        setUp (*e);
        e->parameterChanged (R33::peakGainDb, 6.0f);
    }

    const auto quiet = tone (2, blockSize, 0.001, 0);

    for (auto* e : { &eq, &undisturbed })
    {
        auto main = quiet;
        e->process (main, quiet);
    }

    // Stands in for the other thread: designs a response from 1 dB, then stores the 6 dB gain back
    // without designing.
    eq.peakFilter.gain[0] = gainOf (1.0f);
    eq.peakFilter.updateCoefficients();
    eq.peakFilter.gain[0] = gainOf (6.0f);

    // The next blocks see unchanged stored gains, yet they must replace the stale response with
    // one that matches the undisturbed equaliser.
    for (int b = 1; b < 3; ++b)
        for (auto* e : { &eq, &undisturbed })
        {
            auto main = quiet;
            e->process (main, quiet);
        }

    for (int ch = 0; ch < 2; ++ch)
        EXPECT_TRUE (eq.peakFilter.filter[ch].hasSameResponseAs (undisturbed.peakFilter.filter[ch])) << ch;
}

TEST (R33, BypassedPeakPassesMainWhileDetectorsKeepRunning)
{
    R33 eq;
    setUp (eq);
    eq.parameterChanged (R33::peakGainDb, 6.0f);
    // Turning the peak off sets the filter's bypass flag at once.
    eq.parameterChanged (R33::peakOn, 0.0f);
    EXPECT_TRUE (eq.peakFilter.bypassed.load());

    const auto input = tone (2, blockSize, 0.7);
    auto main = input;
    eq.process (main, input);
    EXPECT_EQ (largestDifference (main, input), 0.0);
    // Detectors keep running while bypassed. A detector's own gain may go past −3 dB; the 3 dB
    // clamp applies only to the peak gain.
    EXPECT_LT (eq.detector1.gainDb, -3.0f);
}

TEST (R33, ListenOutputsTheBandLimitedSideChainWithItsChannelCount)
{
    R33 eq;
    setUp (eq);
    eq.parameterChanged (R33::listen, 1.0f);

    MSIIR lowPass (MSIIR::lowPass), highPass (MSIIR::highPass);

    for (auto* f : { &lowPass, &highPass })
    {
        // The reference band-limiter uses Q 0.707, low-passed at 8 kHz and then high-passed at 100
        // Hz.
        f->prepare ({ rate, (juce::uint32) blockSize, 2 });
        f->q[0] = f->q[1] = 0.707f;
    }

    lowPass.frequency[0] = lowPass.frequency[1] = 8000.0f;
    highPass.frequency[0] = highPass.frequency[1] = 100.0f;
    lowPass.updateCoefficients();
    highPass.updateCoefficients();

    const auto sideChain = tone (1, blockSize, 0.3);
    auto expected = sideChain;
    lowPass.process (expected);
    highPass.process (expected);

    auto main = tone (2, blockSize, 0.9);
    eq.process (main, sideChain);

    // A mono side-chain makes the listened output mono, so main is reshaped to one channel.
    ASSERT_EQ (main.getNumChannels(), 1);
    EXPECT_EQ (largestDifference (main, expected), 0.0);
    // R33 filters its own copy, leaving the caller's side-chain untouched.
    EXPECT_EQ (largestDifference (sideChain, tone (1, blockSize, 0.3)), 0.0); // the caller's copy is untouched
}

TEST (R33, MonoSideChainLeavesChannelOneAtTheStaticGain)
{
    R33 eq;
    setUp (eq);
    eq.parameterChanged (R33::gainDirection, 1.0f);
    eq.parameterChanged (R33::peakGainDb, -2.0f);

    auto main = tone (2, blockSize, 0.5);
    eq.process (main, tone (1, blockSize, 0.9));

    // Only one side-chain channel exists, so the second detector stays at 0 dB and channel 1 keeps
    // its static gain.
    EXPECT_EQ (eq.detector2.gainDb, 0.0f);
    // Channel 0: static −2 dB plus the clamped −3 dB cut gives −5 dB.
    EXPECT_EQ (eq.peakFilter.gain[0].load(), gainOf (-5.0f));
    EXPECT_EQ (eq.peakFilter.gain[1].load(), gainOf (-2.0f));
}

TEST (R33, FrequenciesAtOrBelowZeroUseFiveHertzButAreStoredAsGiven)
{
    R33 eq;
    setUp (eq);

    eq.parameterChanged (R33::peakFrequency, -10.0f);
    eq.parameterChanged (R33::detectorLowPass, 0.0f);
    eq.parameterChanged (R33::detectorHighPass, -1.0f);

    // Parameters keep the value given, while the filters are designed at 5 Hz for any frequency at
    // or below 0.
    EXPECT_EQ (eq.params[R33::peakFrequency].load(), -10.0f);
    EXPECT_EQ (eq.peakFilter.frequency[0].load(), 5.0f);
    EXPECT_EQ (eq.peakFilter.frequency[1].load(), 5.0f);
    EXPECT_EQ (eq.lowPassFilter.frequency[1].load(), 5.0f);
    EXPECT_EQ (eq.highPassFilter.frequency[0].load(), 5.0f);
    // Q 0.707 is the low-pass's value, since setUp never sets it.
    EXPECT_EQ (eq.lowPassFilter.q[0].load(), 0.707f);
}

TEST (R33, RecoversFromNonFiniteInput)
{
    R33 eq;
    setUp (eq);
    eq.parameterChanged (R33::gainDirection, 1.0f);

    auto bad = tone (2, blockSize, 0.5);
    // NaN on the last sample of channel 0 and infinity on sample 10 of channel 1, in both main and
    // side-chain.
    bad.setSample (0, blockSize - 1, std::numeric_limits<double>::quiet_NaN());
    bad.setSample (1, 10, std::numeric_limits<double>::infinity());
    auto main = bad;
    eq.process (main, bad);

    EXPECT_TRUE (std::isfinite (eq.peakFilter.gain[0].load()));
    EXPECT_TRUE (std::isfinite (eq.detector1.follower.envelope));

    for (int b = 1; b < 4; ++b)
    {
        const auto input = tone (2, blockSize, 0.5, b * blockSize);
        auto out = input;
        eq.process (out, input);
        EXPECT_TRUE (testsignal::allFinite (out)) << "block " << b;
    }

    // Once recovered, the loud tone again drives the full 3 dB cut.
    EXPECT_EQ (eq.peakFilter.gain[0].load(), gainOf (-3.0f));
}

TEST (R33, ProcessesBlocksOfAnyLengthWithoutAllocating)
{
    if (! testutil::AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations are not counted under a sanitizer";

    R33 eq;
    setUp (eq);
    auto main = tone (2, blockSize, 0.5);
    const auto sideChain = tone (2, blockSize, 0.5);
    juce::AudioBuffer<double> shortMain (2, 37), shortSide (2, 37);
    shortMain.clear();
    shortSide.clear();

    // Counts from here. It covers full and 37-sample blocks, and switching listen on between them.
    testutil::AllocationCounter counter;
    eq.process (main, sideChain);
    eq.process (shortMain, shortSide);
    eq.parameterChanged (R33::listen, 1.0f);
    eq.process (main, sideChain);
    eq.process (shortMain, shortSide);
    EXPECT_EQ (counter.count(), 0);
}

//==============================================================================
namespace
{
    // Two equalisers in series as the processor sets them up, each channel of
    // the first at its own peak gain.
    struct EqualiserPair
    {
        // The first band sits at 6012.7 Hz, Q 10, +2 dB, with channel 1 overridden to 0.8 linear
        // and redesigned so the two channels differ. The second band is a −3 dB peak at 130.155 Hz
        // with its detector band narrowed to 60–320.31 Hz.
        EqualiserPair()
        {
            for (auto* eq : { &first, &second })
                eq->prepare ({ rate, (juce::uint32) blockSize, 2 });

            first.parameterChanged (R33::peakFrequency, 6012.7f);
            first.parameterChanged (R33::peakQ, 10.0f);
            first.parameterChanged (R33::peakGainDb, 2.0f);
            first.parameterChanged (R33::detectorHighPass, 60.0f);
            first.parameterChanged (R33::detectorLowPass, 20000.0f);
            first.peakFilter.gain[1] = 0.8f;
            first.peakFilter.updateCoefficients();
            second.parameterChanged (R33::peakFrequency, 130.155f);
            second.parameterChanged (R33::peakGainDb, -3.0f);
            second.parameterChanged (R33::detectorHighPass, 60.0f);
            second.parameterChanged (R33::detectorLowPass, 320.31f);
        }

        void beginInTurn (juce::AudioBuffer<double>& main)
        {
            // Each side-chain is a copy of main as it stands before that equaliser, so the second
            // one hears the first one's output.
            juce::AudioBuffer<double> sideChain;
            sideChain.makeCopyOf (main);
            first.beginBlock (main, sideChain);
            sideChain.makeCopyOf (main);
            second.beginBlock (main, sideChain);
        }

        // What each equaliser's side-chain holds, through listening.
        juce::AudioBuffer<double> sideChainOf (R33& eq)
        {
            // Switching listen on makes endBlock write the side-chain into heard; switching it off
            // afterwards restores normal output.
            juce::AudioBuffer<double> heard (2, blockSize);
            eq.params[R33::listen] = 1.0f;
            eq.endBlock (heard);
            eq.params[R33::listen] = 0.0f;
            return heard;
        }

        R33 first, second;
    };
}

TEST (R33, TwoInSeriesBeginInOnePassAsTheyWouldInTurn)
{
    EqualiserPair inTurn, inOnePass;

    // 120 blocks of noise give both pairs the same history and let the detectors and glides
    // settle.
    for (int b = 0; b < 120; ++b)
        for (auto* pair : { &inTurn, &inOnePass })
        {
            auto block = testsignal::stereoNoise (blockSize, b);
            pair->beginInTurn (block);
        }

    auto expected = testsignal::stereoNoise (blockSize, 500);
    auto actual = expected;
    inTurn.beginInTurn (expected);
    // The one pass must succeed here and reproduce the block, both side-chains and the filters'
    // states.
    ASSERT_TRUE (R33::beginInSeries (inOnePass.first, inOnePass.second, actual));

    EXPECT_TRUE (testsignal::sameBits (actual, expected));
    EXPECT_TRUE (testsignal::sameBits (inOnePass.sideChainOf (inOnePass.first), inTurn.sideChainOf (inTurn.first)));
    EXPECT_TRUE (testsignal::sameBits (inOnePass.sideChainOf (inOnePass.second), inTurn.sideChainOf (inTurn.second)));

    EXPECT_TRUE (inOnePass.first.peakFilter.filtersLike (inTurn.first.peakFilter));
    EXPECT_TRUE (inOnePass.second.highPassFilter.filtersLike (inTurn.second.highPassFilter));

    // A bypassed peak leaves the block to the equalisers one by one, also
    // after blocks in which every filter stood still (quiet blocks, which
    // move no detector, once the last glides have landed).
    int stillInARow = 0;

    // Quiet blocks at 1e−4 move no detector. When beginInSeries declines, the block is unprocessed
    // and goes through in turn. Three successes in a row show the filters stand still.
    for (int b = 0; b < 400 && stillInARow < 3; ++b)
    {
        auto quiet = testsignal::stereoNoise (blockSize, 600 + b);
        quiet.applyGain (1.0e-4);

        if (R33::beginInSeries (inOnePass.first, inOnePass.second, quiet))
            ++stillInARow;
        else
        {
            stillInARow = 0;
            inOnePass.beginInTurn (quiet);
        }
    }

    ASSERT_EQ (stillInARow, 3);

    // With the second peak bypassed, beginInSeries must refuse and leave the block bit for bit as
    // it was.
    inOnePass.second.parameterChanged (R33::peakOn, 0.0f);
    const auto original = testsignal::stereoNoise (blockSize, 501);
    auto block = original;
    EXPECT_FALSE (R33::beginInSeries (inOnePass.first, inOnePass.second, block));
    EXPECT_TRUE (testsignal::sameBits (block, original));
}

TEST (R33, TwoInSeriesTakeUpEachNewResponseAsTheyWouldInTurn)
{
    // New responses land while blocks run, the one pass taking over again
    // once both equalisers' glides have landed on them.
    EqualiserPair inTurn, inOnePass;
    int passesBefore = 0, passesAfter = 0;

    for (int b = 0; b < 400; ++b)
    {
        // At block 200 the first peak's gain and the second detector's low-pass change, starting
        // new glides in both pairs alike.
        if (b == 200)
            for (auto* pair : { &inTurn, &inOnePass })
            {
                pair->first.parameterChanged (R33::peakGainDb, -4.0f);
                pair->second.parameterChanged (R33::detectorLowPass, 250.0f);
            }

        auto expected = testsignal::stereoNoise (blockSize, b);
        auto actual = expected;
        inTurn.beginInTurn (expected);

        // When the one pass declines, the block goes through in turn, so every block is compared
        // either way.
        if (R33::beginInSeries (inOnePass.first, inOnePass.second, actual))
            ++(b < 200 ? passesBefore : passesAfter);
        else
            inOnePass.beginInTurn (actual);

        ASSERT_TRUE (testsignal::sameBits (actual, expected)) << "block " << b;
        ASSERT_TRUE (testsignal::sameBits (inOnePass.sideChainOf (inOnePass.second), inTurn.sideChainOf (inTurn.second)))
            << "block " << b;
    }

    // The one pass must have run both before the change and again once the new glides had landed.
    EXPECT_GT (passesBefore, 0);
    EXPECT_GT (passesAfter, 0);
}
