/*
 * Checks the double-precision RIZ5500 band against a closed-form state-variable response, and
 * checks its drift timer, state snapping and two-band series path. setUpBand prepares a band and
 * sets its type, cutoff, resonance and gains with drift off. It then fires the band's own timer
 * tick so the drift gain matches the base gain before any audio runs. runner turns a band into a
 * channel-0 buffer processor that snaps states after each buffer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

#include "SignalTestUtils.h"
#include "dsp/RIZ5500.h"

namespace
{
    using Band = RIZ5500<double>;

    void setUpBand (Band& band, int type, double cutoff, double q, double gain, double dry, double rate = 48000.0)
    {
        band.prepare ({ rate, 512, 2 });
        band.type = type;
        band.setCutoffFrequency (cutoff);
        band.setResonance (q);
        band.baseGain = gain;
        band.dryGain = dry;
        band.driftAmount = 0.0;
        // With driftAmount at zero this tick leaves driftGain exactly equal to baseGain, as the
        // drift test asserts for amount 0.
        band.timerCallback (band.timerId);
    }

    std::function<void (juce::AudioBuffer<double>&)> runner (Band& band)
    {
        return [&band] (juce::AudioBuffer<double>& b) {
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (0, i, band.processSample (0, b.getSample (0, i)));

            // States are snapped once per buffer, not per sample, the same cadence the series test
            // uses for its reference bands.
            band.snapToZero();
        };
    }

    // The analogue state-variable prototype at the bilinear-warped frequency.
    double analyticBandMagnitude (int type, double fc, double Q, double G, double D, double f, double fs)
    {
        const double pi = juce::MathConstants<double>::pi;
        // s is the bilinear-prewarped analogue frequency j·tan(πf/fs)/tan(πfc/fs), so s = j
        // exactly at f = fc. At f = 0 it is 0, giving lp = 1 and hp = bp = 0. Towards fs/2 the
        // tangent grows without bound, so lp and bp go to zero and hp to one.
        const std::complex<double> s (0.0, std::tan (pi * f / fs) / std::tan (pi * fc / fs));
        const auto den = s * s + s / Q + 1.0;
        const auto lp = 1.0 / den, hp = s * s / den, bp = s / den;

        switch (type)
        {
            case 0:
                return std::abs (G * lp);
            case 1:
                return std::abs (G * hp);
            case 2:
                // Types 2 and 3 add the dry gain to the low- or high-pass output scaled by 1/Q.
                // For example, the 500 Hz case at DC gives 0.8 + 0.5·1/2 = 1.05.
                return std::abs (D + G * lp / Q);
            case 3:
                return std::abs (D + G * hp / Q);
            case 4:
                return std::abs (G * bp);
            default:
                // Every other type, including 7 and -3 below, takes the peak form, with the
                // divisor tripled for a negative gain. At f = fc, den = j/Q and bp = Q, so the 800
                // Hz, Q 2 cases give 1 + 2·2/2 = 3 for gain 2 and 1 − 2/6 ≈ 0.667 for gain −1.
                return std::abs (D + G * bp / (G < 0.0 ? 3.0 * Q : Q));
        }
    }

    //==============================================================================
    TEST (RIZ5500, EachTypeSettlesOnItsAnalyticMagnitude)
    {
        struct Case
        {
            int type;
            double fc;
            double q;
            double gain;
            double dry;
        };
        const Case cases[] = {
            { 0, 1000.0, 0.707, 1.0, 1.0 },
            { 1, 22.99, 0.575, 1.0, 1.0 },
            { 2, 500.0, 2.0, 0.5, 0.8 },
            { 3, 3000.0, 1.0, 1.5, 1.0 },
            { 4, 1000.0, 4.0, 1.0, 1.0 },
            { 5, 18.0, 1.41, 1.377, 1.0 },
            { 5, 800.0, 2.0, 2.0, 1.0 },
            { 5, 800.0, 2.0, -1.0, 1.0 },
            { 7, 800.0, 2.0, -1.0, 0.5 },
            { -3, 800.0, 2.0, 2.0, 0.5 },
        };
        const double fs = 48000.0;

        for (const auto& c : cases)
        {
            for (auto f : { 0.0, 18.0, 100.0, 800.0, 1000.0, 5000.0, fs / 2.0 })
            {
                Band band ("TEST");
                setUpBand (band, c.type, c.fc, c.q, c.gain, c.dry, fs);

                const auto measured = testsignal::measureGain (runner (band), f, fs);
                const auto expected = analyticBandMagnitude (c.type, c.fc, c.q, c.gain, c.dry, f, fs);
                // The 1e-7 absolute floor lets the zero expectations pass, such as the high-pass
                // at DC, where a purely relative tolerance would be zero.
                EXPECT_NEAR (measured, expected, 1.0e-6 * expected + 1.0e-7) << "type " << c.type << " gain " << c.gain << " at " << f << " Hz";
            }
        }
    }

    TEST (RIZ5500, BellWithoutGainPassesTheDrySignalExactly)
    {
        Band band ("TXTR");
        // With gain 0 the type-5 band must reduce to its dry path exactly, even across the step of
        // 5 at sample 300, on channel 1.
        setUpBand (band, 5, 800.0, 1.0, 0.0, 0.7);

        for (int i = 0; i < 2000; ++i)
        {
            const auto x = std::sin (0.01 * i) + (i == 300 ? 5.0 : 0.0);
            ASSERT_EQ (band.processSample (1, x), 0.7 * x) << i;
        }
    }

    TEST (RIZ5500, HighPassBandRemovesDirectCurrent)
    {
        Band band ("TXHP");
        // Cutoff and resonance are rounded through float first, unlike the double 22.99 Hz case
        // above.
        setUpBand (band, 1, (double) 22.99f, (double) 0.575f, 1.0, 1.0);

        double y = 1.0;
        // 96000 samples is two seconds at the default 48 kHz; a constant 0.5 input must then leave
        // an output within 1e-12 of zero.
        for (int i = 0; i < 96000; ++i)
            y = band.processSample (0, 0.5);

        EXPECT_NEAR (y, 0.0, 1.0e-12);
    }

    //==============================================================================
    TEST (RIZ5500, DriftStaysInItsRangeInTenThousandStepsAndRepeatsForASeed)
    {
        struct Case
        {
            double amount;
            double base;
        };
        // A negative base swaps the ends of the allowed range, which is why lo and hi are taken
        // with min and max.
        const Case cases[] = { { 0.0, 1.377 }, { 1.6, 1.377 }, { 0.1, 1.0 }, { 1.6, -2.0 } };

        for (const auto& c : cases)
        {
            Band band ("TXTR");
            band.baseGain = c.base;
            band.driftAmount = c.amount;

            // The generator is reached through the class, not the band; reseeding it before each
            // pass makes the 5000 draws repeat, which the second loop checks value by value.
            Band::getDriftRandom().setSeed (1234);
            std::vector<double> first;

            for (int i = 0; i < 5000; ++i)
            {
                band.timerCallback (band.timerId);
                const auto g = band.driftGain.load();
                first.push_back (g);

                if (c.amount == 0.0)
                {
                    ASSERT_EQ (g, c.base);
                }

                const auto lo = std::min (c.base, (1.0 + 0.009999 * c.amount) * c.base);
                const auto hi = std::max (c.base, (1.0 + 0.009999 * c.amount) * c.base);
                ASSERT_GE (g, lo - 1.0e-15);
                ASSERT_LE (g, hi + 1.0e-15);

                if (c.amount != 0.0)
                {
                    // Each gain must equal base·(1 + amount·n/1e6) for a whole n, which with the
                    // range check puts n in 0 to 9999. For example, amount 1.6 and n = 5000 gives
                    // 1.008·base.
                    const auto step = (g / c.base - 1.0) * 100.0 * 10000.0 / c.amount;
                    ASSERT_NEAR (step, std::round (step), 1.0e-6);
                }
            }

            Band::getDriftRandom().setSeed (1234);
            for (size_t i = 0; i < first.size(); ++i)
            {
                band.timerCallback (band.timerId);
                ASSERT_EQ (band.driftGain.load(), first[i]);
            }

            // Another timer's tick draws nothing.
            band.timerCallback (band.timerId + 1);
            EXPECT_EQ (band.driftGain.load(), first.back());
        }
    }

    TEST (RIZ5500, StartsItsDriftTimerAtTenSecondsUnlessItsOwnerDrawsTheDrift)
    {
        Band band ("TXHP");
        // With the default clock the constructor starts the band's own timer at 10000 ms; with
        // DriftClock::owner no timer runs.
        EXPECT_TRUE (band.isTimerRunning (band.timerId));
        EXPECT_EQ (band.getTimerInterval (band.timerId), 10000);
        EXPECT_EQ (band.name, "TXHP");

        Band owned ("TXTR", Band::DriftClock::owner);
        EXPECT_FALSE (owned.isTimerRunning (owned.timerId));
    }

    TEST (RIZ5500, SnapToZeroClearsTinyAndNonFiniteStatesOnly)
    {
        struct Case
        {
            double value;
            double after;
        };
        // The clearing threshold lies between 9.99999993922529e-09 and 2e-8 in magnitude, for both
        // signs. NaN and infinities are cleared too, while 2e-8 and -0.3 are kept unchanged.
        const Case cases[] = {
            { 5.0e-9, 0.0 },
            { -9.99999993922529e-09, 0.0 },
            { 9.99999993922529e-09, 0.0 },
            { 2.0e-8, 2.0e-8 },
            { -0.3, -0.3 },
            { std::numeric_limits<double>::quiet_NaN(), 0.0 },
            { -std::numeric_limits<double>::infinity(), 0.0 },
        };

        Band band ("TXTR");
        band.prepare ({ 48000.0, 512, 2 });

        for (const auto& c : cases)
        {
            band.bandState[1] = c.value;
            band.lowState[0] = c.value;
            band.snapToZero();
            EXPECT_EQ (band.bandState[1], c.after) << c.value;
            EXPECT_EQ (band.lowState[0], c.after) << c.value;
        }
    }

    TEST (RIZ5500, TwoBandsInSeriesGiveTheSamplesAndSnappedStatesOfEachBandInTurn)
    {
        // Stereo runs both channels in one register; every output type (the
        // bell with a cut too), and mono and three channels, must give the
        // samples of each band's own steps exactly, and leave the states that
        // snapToZero after each block leaves: the third block is silent long
        // enough for every state to decay to nothing.
        struct Case
        {
            int firstType, secondType;
            double firstGain, secondGain;
            int channels;
        };
        const Case cases[] = {
            { 5, 1, 1.4, 0.8, 2 },
            { 5, 5, -0.6, 2.0, 2 },
            { 0, 2, 0.9, 1.1, 2 },
            { 3, 4, 1.2, -0.7, 2 },
            { 7, 0, 0.5, 1.0, 1 },
            { 5, 3, -1.5, 1.3, 3 },
        };
        // The blocks tile all 2000 samples: 0–131, 131–300, 300–1800 and 1800–2000. The third
        // block is therefore exactly the input's silent span.
        const std::pair<int, int> blocks[] = { { 0, 131 }, { 131, 169 }, { 300, 1500 }, { 1800, 200 } };
        constexpr int total = 2000;

        for (const auto& c : cases)
        {
            Band first ("A"), second ("B"), firstAlone ("A"), secondAlone ("B");
            setUpBand (first, c.firstType, 700.0, 0.7, c.firstGain, 1.0);
            setUpBand (second, c.secondType, 3000.0, 2.0, c.secondGain, 0.8);
            setUpBand (firstAlone, c.firstType, 700.0, 0.7, c.firstGain, 1.0);
            setUpBand (secondAlone, c.secondType, 3000.0, 2.0, c.secondGain, 0.8);

            for (auto* band : { &first, &second, &firstAlone, &secondAlone })
                band->prepare ({ 48000.0, 512, (juce::uint32) c.channels });

            juce::AudioBuffer<double> together (c.channels, total);
            testsignal::fill (together, [] (int ch, int i) {
                // Silent from 300 to 1799; elsewhere a sine whose rate grows with the channel,
                // plus a 0.9 step every 17 samples, so the channels differ.
                return i >= 300 && i < 1800 ? 0.0 : std::sin (0.05 * i * (ch + 1)) + (i % 17 == 3 ? 0.9 : 0.0);
            });
            juce::AudioBuffer<double> inTurn (together);

            for (const auto& [start, length] : blocks)
            {
                // Three slots cover the largest channel count; each points into the buffer at the
                // block's start, so processInSeries works in place.
                double* channels[3] {};

                for (int ch = 0; ch < c.channels; ++ch)
                    channels[ch] = together.getWritePointer (ch, start);

                Band::processInSeries (first, second, channels, c.channels, length);

                for (int ch = 0; ch < c.channels; ++ch)
                    for (int i = start; i < start + length; ++i)
                        inTurn.setSample (ch, i, secondAlone.processSample (ch, firstAlone.processSample (ch, inTurn.getSample (ch, i))));

                firstAlone.snapToZero();
                secondAlone.snapToZero();

                for (const auto& [band, alone] : { std::pair (&first, &firstAlone), std::pair (&second, &secondAlone) })
                    for (int ch = 0; ch < c.channels; ++ch)
                    {
                        ASSERT_EQ (band->bandState[(size_t) ch], alone->bandState[(size_t) ch]) << "block at " << start;
                        ASSERT_EQ (band->lowState[(size_t) ch], alone->lowState[(size_t) ch]) << "block at " << start;

                        if (start == 300)
                        {
                            // This check runs after the silent block has been processed and
                            // snapped.
                            EXPECT_EQ (band->bandState[(size_t) ch], 0.0) << "a decayed state is cleared";
                        }
                    }
            }

            for (int ch = 0; ch < c.channels; ++ch)
            {
                for (int i = 0; i < total; ++i)
                    ASSERT_EQ (together.getSample (ch, i), inTurn.getSample (ch, i)) << "types " << c.firstType << ", " << c.secondType << " channel " << ch << " sample " << i;
            }
        }
    }
}
