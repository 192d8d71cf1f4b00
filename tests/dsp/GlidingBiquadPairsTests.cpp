#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <cstring>
#include <memory>

#include "SignalTestUtils.h"
#include "dsp/MSIIR.h"

namespace
{
    constexpr double glideRate = 96000.0;

    // Peaks whose gain and Q drift every few blocks, as the saturation's
    // coloured bands do, each channel at its own setting so that a lane mixed
    // up with the other shows.
    struct Cascade
    {
        explicit Cascade (int stages)
        {
            for (int k = 0; k < stages; ++k)
            {
                filters.push_back (std::make_unique<MSIIR> (MSIIR::peak));
                auto& f = *filters.back();

                for (int ch = 0; ch < 2; ++ch)
                    f.frequency[ch] = (800.0f + 1720.0f * (float) k) * (ch == 0 ? 1.0f : 1.2f);

                f.prepare ({ glideRate, 512, 2 });
            }
        }

        void drift (int step)
        {
            for (size_t k = 0; k < filters.size(); ++k)
            {
                auto& f = *filters[k];

                for (int ch = 0; ch < 2; ++ch)
                {
                    f.gain[ch] = 1.0f + 0.35f * (float) (((step + (int) k + 3 * ch) % 7) - 3) / 3.0f;
                    f.q[ch] = 1.0f + 0.3f * (float) (((step * 2 + (int) k + ch) % 5) - 2) / 2.0f;
                }

                f.updateCoefficients();
            }
        }

        void inSeries (juce::AudioBuffer<double>& buffer)
        {
            switch (filters.size())
            {
                case 1:
                    MSIIR::processInSeries ({ filters[0].get() }, buffer);
                    break;
                case 2:
                    MSIIR::processInSeries ({ filters[0].get(), filters[1].get() }, buffer);
                    break;
                case 3:
                    MSIIR::processInSeries ({ filters[0].get(), filters[1].get(), filters[2].get() }, buffer);
                    break;
                default:
                    MSIIR::processInSeries ({ filters[0].get(), filters[1].get(), filters[2].get(), filters[3].get() }, buffer);
                    break;
            }
        }

        void inTurn (juce::AudioBuffer<double>& buffer)
        {
            for (auto& f : filters)
                f->process (buffer);
        }

        std::vector<std::unique_ptr<MSIIR>> filters;
    };
}

// The one-pass form steps every glide and recursion of the cascade per
// sample; run in turn, each filter takes the whole block before the next.
// Both must give the same samples, glides and states to the bit, through
// redesigns while gliding, glides that land, a bypassed stage, blocks of any
// length and non-finite input.
TEST (GlidingBiquadPairs, ACascadeInOnePassGivesTheSamplesGlidesAndStatesOfItsFiltersInTurn)
{
    const int lengths[] = { 1, 7, 32, 64, 200, 33, 512 };

    for (int stages = 1; stages <= vexcore::Filter::maxStagesInSeries; ++stages)
    {
        SCOPED_TRACE (stages);
        Cascade onePass (stages), inTurn (stages);

        for (int block = 0; block < 400; ++block)
        {
            SCOPED_TRACE (block);

            // Redesigned while gliding for a while, then left to land (about
            // 25 time constants of 1000 samples), then moved again.
            if (block < 60 ? block % 5 == 0 : block == 300)
            {
                onePass.drift (block);
                inTurn.drift (block);
            }

            // The run reaches both forms: glides under way and every glide landed.
            if (block == 299)
            {
                EXPECT_TRUE (onePass.filters[0]->filter[0].isOnTargets() && onePass.filters[0]->filter[1].isOnTargets());
            }

            const auto bypassSecond = stages > 1 && block >= 100 && block < 110;
            if (stages > 1)
            {
                onePass.filters[1]->bypassed = bypassSecond;
                inTurn.filters[1]->bypassed = bypassSecond;
            }

            const auto length = lengths[block % (int) std::size (lengths)];
            auto a = testsignal::stereoNoise (length, block);

            if (block == 333)
                a.setSample (1, length / 2, std::numeric_limits<double>::infinity());

            juce::AudioBuffer<double> b;
            b.makeCopyOf (a);

            onePass.inSeries (a);
            inTurn.inTurn (b);

            ASSERT_TRUE (testsignal::sameBits (a, b));

            for (size_t k = 0; k < onePass.filters.size(); ++k)
                ASSERT_TRUE (onePass.filters[k]->filtersLike (*inTurn.filters[k])) << "stage " << k;
        }
    }
}
