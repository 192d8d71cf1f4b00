/*
 * Runs a stereo block in place through a chain of one to four biquad pairs, carrying left and
 * right in the two lanes of one vector register. glideInSeries copies each stage's smoother
 * positions, targets, step sizes, snap thresholds and two state words out of the Filter objects
 * into a local array. It then runs each sample through every stage: glide the coefficients, then
 * the transposed direct form II recursion. Last, it writes the positions and states back and calls
 * snapToZero. The entry point picks the instantiation by stage count, so the stage loops have a
 * fixed trip count.
 */
#include "dsp/GlidingBiquadPairs.h"

#include <cstddef>

#include "dsp/WideClones.h"

namespace vexcore
{
    namespace
    {
        // A left and a right value in one register; the arithmetic of each
        // lane is that of a plain double.
        using Pair = double __attribute__ ((vector_size (2 * sizeof (double))));

        // A biquad's five coefficients glide: b0, b1, b2 in smoothers 0 to 2,
        // a1 and a2 in smoothers 4 and 5.
        constexpr int numCoefficients = 5;
        // Coefficient c glides in smoother[smootherOf[c]]; smoother 3 is neither read nor written
        // here.
        constexpr int smootherOf[numCoefficients] = { 0, 1, 2, 4, 5 };

        struct StagePair
        {
            // Indexed by coefficient: b0, b1, b2, a1, a2.
            Pair current[numCoefficients], target[numCoefficients], step[numCoefficients], snap[numCoefficients];
            Pair s0, s1;
        };

        // MSmoother::advance on both lanes.
        [[gnu::always_inline]] inline void glide (Pair& value, Pair target, Pair step, Pair snap) noexcept
        {
            // Moves a fraction step of the remaining distance, e.g. value 0, target 1, step 0.1
            // gives 0.1; once within snap it lands exactly on target, where (target - value) *
            // step is 0, so it stays put.
            value += (target - value) * step;

            const auto distance = target - value;
            // The comparisons give per-lane masks, so each lane picks its own sign and its own
            // snap.
            const auto magnitude = distance < 0.0 ? -distance : distance;
            value = magnitude < snap ? target : value;
        }

        template <int stages>
        [[gnu::always_inline]] inline void glideInSeries (Filter* const* lefts, Filter* const* rights, double* left, double* right,
                                                          int numSamples) noexcept
        {
            // Sized by the template count; no stage beyond count is touched.
            StagePair stage[static_cast<std::size_t> (stages)];

            for (int k = 0; k < stages; ++k)
            {
                auto& s = stage[k];
                // Targets come from the filter's coefficients array in the same b0, b1, b2, a1, a2
                // order as c.
                const auto* targetLeft = lefts[k]->coefficients.getRawDataPointer();
                const auto* targetRight = rights[k]->coefficients.getRawDataPointer();

                for (int c = 0; c < numCoefficients; ++c)
                {
                    const auto& smootherLeft = lefts[k]->smoother[smootherOf[c]];
                    const auto& smootherRight = rights[k]->smoother[smootherOf[c]];
                    s.current[c] = Pair { smootherLeft.current, smootherRight.current };
                    s.target[c] = Pair { targetLeft[c], targetRight[c] };
                    s.step[c] = Pair { smootherLeft.step, smootherRight.step };
                    s.snap[c] = Pair { smootherLeft.minimum, smootherRight.minimum };
                }

                // Both state words are loaded before any sample, so the recursion works on local
                // copies only.
                s.s0 = Pair { lefts[k]->getState()[0], rights[k]->getState()[0] };
                s.s1 = Pair { lefts[k]->getState()[1], rights[k]->getState()[1] };
            }

            for (int i = 0; i < numSamples; ++i)
            {
                auto x = Pair { left[i], right[i] };

                for (int k = 0; k < stages; ++k)
                {
                    auto& s = stage[k];

                    // Each stage glides before it filters, so every sample uses coefficients one
                    // step further along.
                    for (int c = 0; c < numCoefficients; ++c)
                        glide (s.current[c], s.target[c], s.step[c], s.snap[c]);

                    // b[3] and b[4] are a1 and a2, subtracted against the output y.
                    const auto* b = s.current;
                    const auto y = b[0] * x + s.s0;
                    s.s0 = b[1] * x - b[3] * y + s.s1;
                    s.s1 = b[2] * x - b[4] * y;
                    // A stage's output is the next stage's input; after the last stage it is the
                    // channel's result.
                    x = y;
                }

                left[i] = x[0];
                right[i] = x[1];
            }

            // Only positions and states change during the block, so only they are written back.
            for (int k = 0; k < stages; ++k)
            {
                const auto& s = stage[k];

                for (int c = 0; c < numCoefficients; ++c)
                {
                    lefts[k]->smoother[smootherOf[c]].current = s.current[c][0];
                    rights[k]->smoother[smootherOf[c]].current = s.current[c][1];
                }

                lefts[k]->getState()[0] = s.s0[0];
                lefts[k]->getState()[1] = s.s1[0];
                rights[k]->getState()[0] = s.s0[1];
                rights[k]->getState()[1] = s.s1[1];
                // Called after the states are stored, so it acts on the block's final states.
                lefts[k]->snapToZero();
                rights[k]->snapToZero();
            }
        }
    }

    // Built also for the wider processors, whose three-operand forms and
    // blends take fewer steps for the same arithmetic.
    TARNWELL_WIDE_CLONES
    void glideBiquadPairsInSeries (Filter* const* lefts, Filter* const* rights, int count, double* leftSamples,
                                   double* rightSamples, int numSamples) noexcept
    {
        switch (count)
        {
            case 1:
                glideInSeries<1> (lefts, rights, leftSamples, rightSamples, numSamples);
                break;
            case 2:
                glideInSeries<2> (lefts, rights, leftSamples, rightSamples, numSamples);
                break;
            case 3:
                glideInSeries<3> (lefts, rights, leftSamples, rightSamples, numSamples);
                break;
            case 4:
                glideInSeries<4> (lefts, rights, leftSamples, rightSamples, numSamples);
                break;
            default:
                // A count outside 1 to 4 leaves the samples and filters untouched.
                jassertfalse;
                break;
        }
    }
}
