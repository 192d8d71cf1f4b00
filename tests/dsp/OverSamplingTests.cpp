#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "dsp/OverSampling.h"

TEST (Decimator, BuildsAnEvenLengthUnityGainWindowedSinc)
{
    Decimator<double> decimator;
    decimator.initialize (44100.0, 0.43 * 44100.0, 2, 80);

    ASSERT_EQ (decimator.length, 82u);
    EXPECT_EQ (decimator.oversampledRate, 88200.0);
    EXPECT_EQ (decimator.coefficients[0], 0.0); // padding at the oldest end

    // Symmetric about the centre tap, which is the largest.
    for (int n = 0; n <= 80; ++n)
        EXPECT_NEAR (decimator.coefficients[(size_t) (1 + n)], decimator.coefficients[(size_t) (81 - n)], 1e-15);

    const auto centre = decimator.coefficients[41];
    EXPECT_EQ (*std::max_element (decimator.coefficients.begin(), decimator.coefficients.end()), centre);

    // The normalisation is rounded to single precision: unity only to float accuracy.
    const auto sum = std::accumulate (decimator.coefficients.begin(), decimator.coefficients.end(), 0.0);
    EXPECT_NEAR (sum, 1.0, 1e-7);

    // An odd order is rounded up; a tap count that divides by the factor still gains a full pad.
    Decimator<double> odd;
    odd.initialize (48000.0, 20000.0, 2, 79);
    EXPECT_EQ (odd.length, 82u);
    Decimator<double> four;
    four.initialize (48000.0, 20000.0, 4, 6);
    EXPECT_EQ (four.length, 8u);
}

TEST (Decimator, ConsumesFactorInputsPerOutputAndDelaysByHalfTheFilter)
{
    Decimator<double> decimator;
    decimator.initialize (48000.0, 0.43 * 48000.0, 2, 80);

    std::vector<double> input (400, 0.0);
    input[101] = 1.0; // the newest of the pair that output 50 consumes
    std::vector<double> output (200, -1.0);

    // Two calls of different lengths run as one stream.
    decimator.decimate (input.data(), output.data(), 37, false);
    decimator.decimate (input.data() + 74, output.data() + 37, 163, false);

    const auto peak = std::max_element (output.begin(), output.end()) - output.begin();
    EXPECT_EQ (peak, 50 + 20);
    EXPECT_DOUBLE_EQ (output[70], decimator.coefficients[41]);
    EXPECT_EQ (output[49], 0.0);
}

TEST (Decimator, EveryOutputIsTheDirectSumInCoefficientOrderWhateverTheCallLengths)
{
    Decimator<double> decimator;
    decimator.initialize (48000.0, 0.43 * 48000.0, 2, 80);
    const auto length = (int) decimator.length;

    // Lengths around the sizes of the runs and the groups summed side by side.
    const int calls[] = { 1, 7, 8, 9, 31, 32, 33, 63, 64, 65, 200, 3, 512 };
    int total = 0;

    for (auto n : calls)
        total += n;

    std::vector<double> stream ((size_t) (2 * total));
    juce::Random random (7);

    for (auto& x : stream)
        x = random.nextDouble() * 2.0 - 1.0;

    std::vector<double> output ((size_t) total);

    for (int done = 0, call = 0; done < total; done += calls[call++])
        decimator.decimate (stream.data() + 2 * done, output.data() + done, (unsigned long) calls[call], false);

    for (int i = 0; i < total; ++i)
    {
        // Coefficient 0 meets the oldest of the last `length` inputs; before the stream, silence.
        double expected = 0.0;

        for (int k = 0; k < length; ++k)
        {
            const auto at = 2 * i + 2 - length + k;
            expected += decimator.coefficients[(size_t) k] * (at >= 0 ? stream[(size_t) at] : 0.0);
        }

        ASSERT_EQ (output[(size_t) i], expected) << "output " << i;
    }
}

TEST (OverSampling, PrepareMakesOneHoldStatePerChannelAndADecimatorPerStereoChannel)
{
    OverSampling mono;
    mono.prepare ({ 44100.0, 256, 1 });
    EXPECT_EQ (mono.holdStates.size(), 1u);
    EXPECT_EQ (mono.upBuffer.getNumSamples(), 512);
    EXPECT_EQ (mono.decimators[0].length, 82u);
    EXPECT_EQ (mono.decimators[1].length, 0u);

    OverSampling stereo;
    stereo.prepare ({ 44100.0, 256, 2 });
    EXPECT_EQ (stereo.decimators[1].length, 82u);
    EXPECT_EQ (stereo.holdStates[1].phase, 1.0);

    // Sample and hold in single precision: every input sample twice in a row.
    juce::AudioBuffer<double> input (2, 3);
    const double values[] = { 0.1, -0.7, 1.0 / 3.0 };

    for (int i = 0; i < 3; ++i)
    {
        input.setSample (0, i, values[i]);
        input.setSample (1, i, -values[i]);
    }

    stereo.upsample (juce::dsp::AudioBlock<double> (input), 2);

    for (int j = 0; j < 6; ++j)
    {
        EXPECT_EQ (stereo.upBuffer.getSample (0, j), (float) values[j / 2]);
        EXPECT_EQ (stereo.upBuffer.getSample (1, j), (float) -values[j / 2]);
    }
}
