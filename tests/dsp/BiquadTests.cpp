/*
 * Exercises the MSIIR filter, its MSmoother and the vexcore coefficient helpers. Each test writes
 * the same frequency, Q and gain into both channel slots, prepares the filter, sometimes calls
 * updateCoefficients, and then drives process with buffers or blocks. A new coefficient set
 * becomes visible on the processing side only during the next process call, so helpers run an
 * empty block before reading filter[channel].coefficients. Expected magnitudes come from an
 * analogue prototype at bilinear-warped frequencies. Other tests cover frequency clamping,
 * rejected settings, smoothing time, state snapping, bypass, a writer thread and allocation-free
 * processing.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <thread>

#include "support/AllocationCounter.h"
#include "SignalTestUtils.h"
#include "dsp/MSIIR.h"
#include "dsp/StereoBiquad.h"

namespace
{
    // Used for the bilinear prewarp in analyticMagnitude and for generating test sines.
    constexpr double pi = juce::MathConstants<double>::pi;

    using testsignal::specAt;

    // Only stores the values. In these tests they take effect after a later prepare or
    // updateCoefficients.
    void setBoth (MSIIR& f, float frequency, float q, float gain)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            f.frequency[ch] = frequency;
            f.q[ch] = q;
            f.gain[ch] = gain;
        }
    }

    // The target coefficients the processing side holds after picking up any pending set.
    std::vector<double> targetsOf (MSIIR& f, int channel = 0)
    {
        // A two-channel, zero-length block changes no audio but still makes the processing side
        // adopt any pending set and run its end-of-block state handling.
        juce::AudioBuffer<double> empty (2, 0);
        f.process (empty);
        const auto& c = f.filter[channel].coefficients;
        // Copies the raw set. A designed biquad holds five normalised values, and a new or
        // undesigned filter holds the three-value wire {1, 0, 0}, so the size alone shows which
        // one arrived.
        return { c.getRawDataPointer(), c.getRawDataPointer() + c.size() };
    }

    // Magnitude of the analogue prototype at the bilinear-warped frequency.
    double analyticMagnitude (MSIIR::FilterType type, double f0, double Q, double g, double f, double fs)
    {
        // The normalised prototype frequency s = j·tan(πf/fs)/tan(πf0/fs) lines the analogue and
        // digital responses up exactly at f0. At f = f0, s = j and the low-pass magnitude is
        // |1/(j/Q)| = Q, for example 4 for the 300 Hz case. At f = fs/2 the tangent is huge, so
        // low-pass goes towards 0 and high-pass towards 1.
        const std::complex<double> s (0.0, std::tan (pi * f / fs) / std::tan (pi * f0 / fs));
        // With A = √g the peak reaches A/(1/A) = g at s = j, and the low shelf reaches A·A/1 = g
        // at s = 0. So g is the linear amplitude gain, for example 4 at 800 Hz in the first peak
        // case.
        const double A = std::sqrt (g);
        // Shelf damping term. It sets the transition's shape but not the end gains g and 1.
        const double k = std::sqrt (A) / Q;

        switch (type)
        {
            case MSIIR::lowPass:
                return std::abs (1.0 / (s * s + s / Q + 1.0));
            case MSIIR::highPass:
                return std::abs (s * s / (s * s + s / Q + 1.0));
            case MSIIR::bandPass:
                return std::abs ((s / Q) / (s * s + s / Q + 1.0));
            case MSIIR::peak:
                return std::abs ((s * s + s * (A / Q) + 1.0) / (s * s + s / (A * Q) + 1.0));
            case MSIIR::lowShelf:
                return std::abs (A * (s * s + k * s + A) / (A * s * s + k * s + 1.0));
            case MSIIR::highShelf:
                return std::abs (A * (A * s * s + k * s + 1.0) / (s * s + k * s + A));
        }

        // Reached only for a value outside the six enumerators handled above.
        return 0.0;
    }

    //==============================================================================
    TEST (MSIIR, EachTypeSettlesOnItsAnalyticMagnitude)
    {
        struct Case
        {
            MSIIR::FilterType type;
            float f0;
            float q;
            float gain;
        };
        // Covers every designed type, boosts and cuts, a high Q, a low-frequency high-pass and a
        // shelf near the top of the band.
        const Case cases[] = {
            { MSIIR::lowPass, 1000.0f, 0.707f, 1.0f },
            { MSIIR::lowPass, 300.0f, 4.0f, 1.0f },
            { MSIIR::highPass, 1000.0f, 0.707f, 1.0f },
            { MSIIR::highPass, 45.0f, 2.0f, 1.0f },
            { MSIIR::bandPass, 2530.0f, 1.0f, 1.0f },
            { MSIIR::peak, 800.0f, 1.0f, 4.0f },
            { MSIIR::peak, 2520.0f, 3.0f, 0.25f },
            { MSIIR::lowShelf, 9000.0f, 0.707f, 1.7041193f },
            { MSIIR::highShelf, 700.0f, 0.707f, 0.5f },
        };
        const double fs = 48000.0;
        // The probes include DC and Nyquist, where the prototype is at its limits.
        const double probes[] = { 0.0, 100.0, 1000.0, 5000.0, 15000.0, fs / 2.0 };

        for (const auto& c : cases)
        {
            for (auto f : probes)
            {
                // A fresh filter for every probe, so no state or smoothing left from the previous
                // probe affects the measured gain.
                MSIIR filter (c.type, 0);
                setBoth (filter, c.f0, c.q, c.gain);
                filter.prepare (specAt (fs, 1), 0);

                const auto measured = testsignal::measureGain ([&] (auto& b) { filter.process (b); }, f, fs);
                const auto expected = analyticMagnitude (c.type, c.f0, c.q, c.gain, f, fs);

                // A relative 1e-6 tolerance plus an absolute 1e-7 floor, so probes where the
                // expected magnitude is near 0 (low-pass at Nyquist) still have a usable margin.
                EXPECT_NEAR (measured, expected, 1.0e-6 * expected + 1.0e-7)
                    << "type " << c.type << " at " << c.f0 << " Hz, probe " << f << " Hz";
            }
        }
    }

    TEST (MSIIR, FrequencyIsClampedBelowNyquistAndFlooredOnlyForPeakAndShelves)
    {
        struct Case
        {
            MSIIR::FilterType type;
            double rate;
            float asked;
            float behavesAs;
            bool same;
        };
        // An equal pair shows the asked value was moved onto the reference value. For example,
        // 90000 Hz at 96 kHz behaves as 0.476·96000 = 45696 Hz, and a peak asked for 0.5 Hz
        // behaves as 2 Hz. Unequal pairs show the limits are not applied elsewhere: 20991 Hz is
        // just under the ceiling and keeps its own design, and low-pass, high-pass and band-pass
        // at 1 Hz are not raised to 2 Hz.
        const Case cases[] = {
            // 0.476 of the rate, rounded to single precision: 20991.6 Hz at 44.1 kHz.
            { MSIIR::lowPass, 44100.0, 30000.0f, 20991.6f, true },
            { MSIIR::peak, 44100.0, 22050.0f, 20991.6f, true },
            { MSIIR::lowPass, 44100.0, 20991.0f, 20991.6f, false },
            { MSIIR::highShelf, 96000.0, 90000.0f, 45696.0f, true },
            { MSIIR::peak, 48000.0, 0.5f, 2.0f, true },
            { MSIIR::lowShelf, 48000.0, 1.0f, 2.0f, true },
            { MSIIR::highShelf, 48000.0, 1.9f, 2.0f, true },
            { MSIIR::lowPass, 48000.0, 1.0f, 2.0f, false },
            { MSIIR::highPass, 48000.0, 1.0f, 2.0f, false },
            { MSIIR::bandPass, 48000.0, 1.0f, 2.0f, false },
        };

        for (const auto& c : cases)
        {
            MSIIR asked (c.type), reference (c.type);
            setBoth (asked, c.asked, 0.9f, 2.0f);
            setBoth (reference, c.behavesAs, 0.9f, 2.0f);
            asked.prepare (specAt (c.rate));
            reference.prepare (specAt (c.rate));

            if (c.same)
                EXPECT_EQ (targetsOf (asked), targetsOf (reference)) << c.type << " asked " << c.asked;
            else
                EXPECT_NE (targetsOf (asked), targetsOf (reference)) << c.type << " asked " << c.asked;
        }
    }

    TEST (MSIIR, TypesWithoutADesignKeepTheirCoefficientsAndPassAudio)
    {
        // Enumerator values that fall outside the six designed types.
        for (auto rawType : { 0, 2, 6, 9 })
        {
            MSIIR filter (static_cast<MSIIR::FilterType> (rawType));
            filter.prepare (specAt (48000.0));
            setBoth (filter, 1000.0f, 2.0f, 3.0f);
            filter.updateCoefficients();

            // Even after settings and updateCoefficients, the set is the three-value wire.
            EXPECT_EQ (targetsOf (filter), (std::vector<double> { 1.0, 0.0, 0.0 })) << rawType;

            juce::AudioBuffer<double> buffer (2, 64), original (2, 64);
            testsignal::fill (buffer, [] (int ch, int i) { return std::sin (0.1 * i + ch); });
            original.makeCopyOf (buffer);
            filter.process (buffer);

            // Exact equality: a wire must pass every sample unchanged, bit for bit.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 64; ++i)
                    ASSERT_EQ (buffer.getSample (ch, i), original.getSample (ch, i)) << rawType;
        }
    }

    TEST (MSIIR, NormalisesByA0AndZeroesEverythingWhenA0IsZero)
    {
        vexcore::Coefficients c;
        // Laid out as b0, b1, b2, a0, a1, a2. Each value is divided by a0 = 2 and a0 is dropped,
        // giving {1, 2, 3, 0.5, 0.25}.
        const double raw[] = { 2.0, 4.0, 6.0, 2.0, 1.0, 0.5 };
        c.assignImpl (raw);
        EXPECT_EQ (std::vector<double> (c.getRawDataPointer(), c.getRawDataPointer() + c.size()),
                   (std::vector<double> { 1.0, 2.0, 3.0, 0.5, 0.25 }));
        // Storage is reserved beyond the five values in use.
        EXPECT_EQ (c.capacity(), 16);

        // When a0 is 0 all five values become zero instead of being divided by zero.
        const double zeroA0[] = { 2.0, 4.0, 6.0, 0.0, 1.0, 0.5 };
        c.assignImpl (zeroA0);
        EXPECT_EQ (std::vector<double> (c.getRawDataPointer(), c.getRawDataPointer() + c.size()),
                   (std::vector<double> (5, 0.0)));
    }

    //==============================================================================
    TEST (MSmoother, StepAndBoundsAreTheSinglePrecisionValues)
    {
        MSmoother s;
        // The bounds are the doubles nearest single-precision 1e-6 and 0.9.
        EXPECT_EQ (s.minimum, 9.999999974752427e-07);
        EXPECT_EQ (s.maximum, 0.8999999761581421);

        struct Case
        {
            double amount;
            double step;
        };
        // step is the amount rounded to float and then clamped. 0.001 keeps its float value, 1e-9
        // rises to the minimum and 5.0 falls to the maximum.
        const Case cases[] = {
            { 0.001, 0.0010000000474974513 },
            { 1.0e-9, 9.999999974752427e-07 },
            { 5.0, 0.8999999761581421 },
        };

        for (const auto& c : cases)
        {
            s.amount = c.amount;
            s.prepare ({ 48000.0, 512, 2 });
            EXPECT_EQ (s.step, c.step) << c.amount;
        }
    }

    TEST (MSIIR, GlidesToANewSettingWithAThousandSampleTimeConstantAtAnyRate)
    {
        for (auto rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        {
            MSIIR filter (MSIIR::peak);
            setBoth (filter, 1000.0f, 1.0f, 1.0f);
            filter.prepare (specAt (rate, 1));

            juce::AudioBuffer<double> silence (1, 1);
            // 30000 one-sample blocks let the smoother reach its target exactly, which the
            // assertion below relies on for a clean starting distance.
            for (int i = 0; i < 30000; ++i)
            {
                silence.clear();
                filter.process (silence);
            }

            const auto before = targetsOf (filter);
            ASSERT_EQ (filter.filter[0].smoother[0].current, before[0]) << "converged exactly";

            // Gain jumps from 1 to 8 while frequency and Q stay the same, so coefficient 0 moves
            // by a known distance.
            setBoth (filter, 1000.0f, 1.0f, 8.0f);
            filter.updateCoefficients();
            const auto after = targetsOf (filter);
            const auto distance = std::abs (after[0] - before[0]);

            int samples = 0;
            // Counts samples until the remaining gap to the new target falls below 1/e of the
            // jump. A per-sample step of 0.001 gives (1 − 0.001)^n = 1/e at n ≈ 999.5, inside the
            // 995 to 1005 window, and the window must hold at all four rates.
            while (std::abs (after[0] - filter.filter[0].smoother[0].current) > distance / std::exp (1.0))
            {
                silence.clear();
                filter.process (silence);
                ++samples;
            }

            EXPECT_GE (samples, 995) << rate;
            EXPECT_LE (samples, 1005) << rate;
        }
    }

    TEST (MSIIR, StartsAsAWireAfterPrepareAndConvergesOnItsTargets)
    {
        MSIIR filter (MSIIR::lowPass);
        setBoth (filter, 100.0f, 0.707f, 1.0f);
        filter.prepare (specAt (48000.0, 1));

        juce::AudioBuffer<double> impulse (1, 1);
        impulse.setSample (0, 0, 1.0);
        // Right after prepare the smoothers sit at the wire, so the impulse passes almost
        // unchanged instead of at the settled low-pass level.
        filter.process (impulse);
        // The settled low-pass would pass about 4e-5 of an impulse's first sample.
        EXPECT_NEAR (impulse.getSample (0, 0), 1.0, 0.002);

        juce::AudioBuffer<double> silence (1, 512);
        // 60 blocks of 512 samples (30720 samples) let every smoother converge exactly.
        for (int i = 0; i < 60; ++i)
        {
            silence.clear();
            filter.process (silence);
        }

        const auto targets = targetsOf (filter);
        // Coefficient k is tracked by smoother smootherOf[k]. Smoother 3 does not track any of the
        // five targets.
        const int smootherOf[] = { 0, 1, 2, 4, 5 };

        for (int k = 0; k < 5; ++k)
            EXPECT_EQ (filter.filter[0].smoother[smootherOf[k]].current, targets[(size_t) k]) << k;
    }

    //==============================================================================
    TEST (MSIIR, FiltersChannelsZeroAndOneOnlyAndLeavesEverythingAloneWhenBypassed)
    {
        MSIIR filter (MSIIR::highPass);
        setBoth (filter, 5000.0f, 0.707f, 1.0f);
        filter.prepare (specAt (48000.0, 3));

        // A third channel checks that only channels 0 and 1 are filtered.
        juce::AudioBuffer<double> buffer (3, 256), original (3, 256);
        testsignal::fill (buffer, [] (int ch, int i) { return std::sin (0.01 * i * (ch + 1)); });
        original.makeCopyOf (buffer);
        filter.process (buffer);

        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (buffer.getSample (2, i), original.getSample (2, i));

        // Sample 200 lies well past the start of the block, where the 5 kHz high-pass visibly
        // changes the low-frequency sine.
        EXPECT_NE (buffer.getSample (0, 200), original.getSample (0, 200));
        EXPECT_NE (buffer.getSample (1, 200), original.getSample (1, 200));

        // A mono block runs through channel 0's core only.
        const std::vector<double> stateOfChannel1 (filter.filter[1].getState(), filter.filter[1].getState() + 2);
        juce::AudioBuffer<double> mono (1, 64);
        testsignal::fill (mono, [] (int, int i) { return 0.3 * std::cos (0.2 * i); });
        filter.process (mono);
        EXPECT_EQ (std::vector<double> (filter.filter[1].getState(), filter.filter[1].getState() + 2), stateOfChannel1);

        filter.bypassed = true;
        // Core 0's state is captured after the mono block. Bypass must leave it frozen as well as
        // leaving the audio alone.
        const std::vector<double> stateOfChannel0 (filter.filter[0].getState(), filter.filter[0].getState() + 2);
        buffer.makeCopyOf (original);
        filter.process (buffer);

        for (int ch = 0; ch < 3; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), original.getSample (ch, i));

        EXPECT_EQ (std::vector<double> (filter.filter[0].getState(), filter.filter[0].getState() + 2), stateOfChannel0);
    }

    TEST (MSIIR, StatesThatDecayedToNothingOrAreNotFiniteAreClearedAfterEachBlock)
    {
        struct Case
        {
            double value;
            double after;
        };
        // Values at or below the third case are zeroed and 2e-8 survives with its sign. NaN and
        // both infinities are always cleared.
        const Case cases[] = {
            { 5.0e-9, 0.0 },
            { -5.0e-9, 0.0 },
            { 9.99999993922529e-09, 0.0 },
            { 2.0e-8, 2.0e-8 },
            { -2.0e-8, -2.0e-8 },
            { std::numeric_limits<double>::quiet_NaN(), 0.0 },
            { std::numeric_limits<double>::infinity(), 0.0 },
            { -std::numeric_limits<double>::infinity(), 0.0 },
        };

        for (const auto& c : cases)
        {
            MSIIR filter (MSIIR::peak);
            filter.prepare (specAt (48000.0));
            filter.filter[0].getState()[0] = c.value;
            filter.filter[0].getState()[1] = c.value;

            juce::AudioBuffer<double> empty (2, 0);
            filter.process (empty);

            EXPECT_EQ (filter.filter[0].getState()[0], c.after) << c.value;
            EXPECT_EQ (filter.filter[0].getState()[1], c.after) << c.value;

            // A pair stepped in one register snaps its states as each filter would.
            MSIIR paired (MSIIR::peak);
            paired.prepare (specAt (48000.0));

            for (auto& core : paired.filter)
            {
                core.getState()[0] = c.value;
                // The second state is negated so that clearing is checked on values of both signs.
                core.getState()[1] = -c.value;
            }

            vexcore::StereoBiquad (paired.filter[0], paired.filter[1]).keep();

            for (auto& core : paired.filter)
            {
                EXPECT_EQ (core.getState()[0], c.after) << c.value;
                EXPECT_EQ (core.getState()[1], -c.after) << c.value;
                // A cleared state must be positive zero even when the input was negative, for
                // example −5e-9 must not become −0.0.
                EXPECT_EQ (std::signbit (core.getState()[0]), std::signbit (c.after)) << c.value;
            }
        }
    }

    //==============================================================================
    TEST (MSIIR, ASettingWithoutFiniteResponseIsIgnored)
    {
        struct Case
        {
            MSIIR::FilterType type;
            float frequency;
            float q;
            float gain;
        };
        // Each case has a zero or negative gain, Q or frequency. Shelves are checked only with Q
        // 0.
        const Case cases[] = {
            { MSIIR::peak, 800.0f, 1.0f, 0.0f },
            { MSIIR::peak, 800.0f, 0.0f, 2.0f },
            { MSIIR::peak, 800.0f, 1.0f, -1.0f },
            { MSIIR::lowShelf, 800.0f, 0.0f, 2.0f },
            { MSIIR::highShelf, 800.0f, 0.0f, 2.0f },
            { MSIIR::lowPass, 0.0f, 0.7f, 1.0f },
            { MSIIR::highPass, -10.0f, 0.7f, 1.0f },
            { MSIIR::bandPass, 0.0f, 1.0f, 1.0f },
            { MSIIR::lowPass, 1000.0f, 0.0f, 1.0f },
            { MSIIR::bandPass, -300.0f, 1.0f, 1.0f },
            { MSIIR::peak, 800.0f, -1.0f, 2.0f },
        };

        for (const auto& c : cases)
        {
            MSIIR changed (c.type), untouched (c.type);

            // Both filters start from the same valid setting, so any later difference comes only
            // from the rejected change.
            for (auto* f : { &changed, &untouched })
            {
                setBoth (*f, 1000.0f, 0.8f, 2.0f);
                f->prepare (specAt (48000.0));
            }

            juce::AudioBuffer<double> a (2, 512), b (2, 512);

            for (int block = 0; block < 8; ++block)
            {
                // The bad setting arrives mid-stream at block 3, with history already in the
                // filter.
                if (block == 3)
                {
                    setBoth (changed, c.frequency, c.q, c.gain);
                    changed.updateCoefficients();
                }

                testsignal::fill (a, [block] (int ch, int i) { return std::sin (0.05 * (block * 512 + i) + ch); });
                b.makeCopyOf (a);
                changed.process (a);
                untouched.process (b);

                ASSERT_TRUE (testsignal::allFinite (a)) << c.type << " block " << block;

                // Bit-identical output shows the rejected setting reached neither the coefficients
                // nor the smoothers.
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 512; ++i)
                        ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << c.type << " block " << block;
            }
        }
    }

    TEST (MSIIR, AFilterWhosePreparationRefusedItsSettingTakesTheNextValidOne)
    {
        // A new filter is a wire; preparing it with Q 0 leaves it one.
        MSIIR filter (MSIIR::lowPass);
        setBoth (filter, 1000.0f, 0.0f, 1.0f);
        filter.prepare (specAt (48000.0));
        // Fewer than five coefficients: Q 0 was refused, so the filter is still the wire.
        ASSERT_NE (targetsOf (filter).size(), 5u);

        juce::AudioBuffer<double> buffer (2, 512);
        int sample = 0;
        // Continues a 15 kHz sine across blocks by advancing sample, so the phase never jumps at
        // block edges.
        const auto fifteenKilohertz = [&buffer, &sample] {
            testsignal::fill (buffer, [start = sample] (int, int i) { return std::sin (2.0 * pi * 15000.0 * (start + i) / 48000.0); });
            sample += buffer.getNumSamples();
        };

        setBoth (filter, 1000.0f, 0.707f, 1.0f);

        {
            testutil::AllocationCounter counter;
            filter.updateCoefficients();
            fifteenKilohertz();
            filter.process (buffer);

            // Counting is unavailable under a sanitizer, so the zero check is made only when
            // counting works.
            if (testutil::AllocationCounter::isAvailable())
            {
                EXPECT_EQ (counter.count(), 0);
            }
        }

        // The new set was adopted during the process call inside the counted scope.
        EXPECT_EQ (targetsOf (filter).size(), 5u) << "the biquad arrives at the next block";

        for (int block = 0; block < 30; ++block)
        {
            fifteenKilohertz();
            filter.process (buffer);
        }

        // After 30 blocks the 15 kHz tone through the 1 kHz low-pass is below 0.02 on both
        // channels.
        EXPECT_LT (buffer.getMagnitude (0, 0, 512), 0.02);
        EXPECT_LT (buffer.getMagnitude (1, 0, 512), 0.02);
    }

    TEST (MSIIR, ANonFiniteInputSampleSpoilsOnlyItsOwnBlock)
    {
        for (auto bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity() })
        {
            for (auto type : { MSIIR::lowPass, MSIIR::highPass, MSIIR::bandPass, MSIIR::peak, MSIIR::lowShelf, MSIIR::highShelf })
            {
                MSIIR filter (type);
                setBoth (filter, 1000.0f, 0.707f, 2.0f);
                filter.prepare (specAt (48000.0));

                juce::AudioBuffer<double> buffer (2, 256);
                testsignal::fill (buffer, [] (int, int i) { return std::sin (0.1 * i); });
                // The bad value goes into both channels at sample 100, so both cores' states
                // become non-finite during this block.
                buffer.setSample (0, 100, bad);
                buffer.setSample (1, 100, bad);
                filter.process (buffer);

                // The following clean blocks must be finite. This relies on non-finite states
                // being cleared at the end of the spoiled block.
                for (int block = 0; block < 3; ++block)
                {
                    testsignal::fill (buffer, [] (int, int i) { return std::sin (0.1 * i); });
                    filter.process (buffer);
                    ASSERT_TRUE (testsignal::allFinite (buffer)) << type << " block " << block;
                }
            }
        }
    }

    //==============================================================================
    TEST (MSIIR, CoefficientsChangedOnAnotherThreadNeverReachTheAudioHalfWritten)
    {
        MSIIR filter (MSIIR::peak);
        setBoth (filter, 1000.0f, 1.0f, 2.0f);
        filter.prepare (specAt (48000.0));

        std::atomic<bool> stop { false };
        std::thread writer ([&] {
            juce::Random random (42);

            while (! stop.load())
            {
                // About one setting in ten has Q 0, which must be refused instead of reaching the
                // audio side.
                const auto bad = random.nextInt (10) == 0;
                setBoth (filter,
                         20.0f + 15000.0f * random.nextFloat(),
                         bad ? 0.0f : 0.3f + 4.0f * random.nextFloat(),
                         0.1f + 8.0f * random.nextFloat());
                filter.updateCoefficients();
            }
        });

        juce::AudioBuffer<double> buffer (2, 64);
        bool finite = true;

        // Stops at the first block whose output or held coefficients are not whole and finite.
        for (int block = 0; block < 5000 && finite; ++block)
        {
            testsignal::fill (buffer, [block] (int ch, int i) { return std::sin (0.03 * (block * 64 + i) + ch); });
            filter.process (buffer);
            finite = testsignal::allFinite (buffer);

            // Every set the audio side holds is a whole biquad.
            finite = finite && filter.filter[0].coefficients.size() == 5 && filter.filter[0].coefficients.isFinite();
        }

        // The writer must be stopped and joined before filter and stop go out of scope, since the
        // thread captures them by reference.
        stop = true;
        writer.join();
        EXPECT_TRUE (finite);
    }

    TEST (MSIIR, ProcessingAndRecomputingOnTheAudioThreadDoNotAllocate)
    {
        if (! testutil::AllocationCounter::isAvailable())
            GTEST_SKIP() << "allocations are not counted under a sanitizer";

        MSIIR filter (MSIIR::peak);
        filter.prepare (specAt (48000.0));
        juce::AudioBuffer<double> buffer (2, 512);
        juce::dsp::AudioBlock<double> block (buffer);

        testutil::AllocationCounter counter;

        // Covers a recompute before every block and both the AudioBuffer and AudioBlock overloads
        // of process.
        for (int i = 0; i < 50; ++i)
        {
            setBoth (filter, 100.0f + 10.0f * (float) i, 1.0f, 1.5f);
            filter.updateCoefficients();
            filter.process (buffer);
            filter.process (block);
        }

        EXPECT_EQ (counter.count(), 0);
    }
}
