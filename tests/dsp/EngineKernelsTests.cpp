#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <limits>
#include <vector>

#include "dsp/EngineKernels.h"
#include "support/PinnedEngineKernels.h"
#include "support/NonFinite.h"

// Each form of each kernel against the C library's functions, over runs of
// every length from 1 to past two vector widths (so every padded tail is
// taken), with the values where the conversions change course.
namespace
{
    // The wide form is the narrow one again on a processor without AVX2.
    const EngineKernels* const forms[] = { &EngineKernels::wideVector(), &EngineKernels::vector(), &EngineKernels::scalar() };

    const char* nameOf (const EngineKernels* form)
    {
        return form == &EngineKernels::scalar() ? "scalar" : form == &EngineKernels::vector() ? "vector"
                                                                                              : "wide vector";
    }

    // What one set's kernels give for a run of the same inputs, in outputs
    // of `size` values (those past the run left at 0).
    struct KernelOutputs
    {
        std::vector<double> decibels, gains;
        std::vector<float> levels, sines, roughSines;
    };

    KernelOutputs runKernels (const EngineKernels& kernels, const double* levels, const float* changes,
                              const bool* changing, double rangeDb, const float* drives, int length, size_t size)
    {
        KernelOutputs out { std::vector<double> (size), std::vector<double> (size), std::vector<float> (size),
                            std::vector<float> (size), std::vector<float> (size) };
        kernels.decibels (levels, out.decibels.data(), length);
        kernels.gains (changes, changing, rangeDb, out.gains.data(), out.levels.data(), length);
        kernels.sineStages (drives, out.sines.data(), length);
        kernels.roughSineStages (drives, out.roughSines.data(), length);
        return out;
    }
}

TEST (EngineKernels, DecibelsAreTheFlooredLogarithmOfEachLevel)
{
    const std::vector<double> levels { 1.0, 0.5, 2.0, 1.0e-5, 1.0e-6, 0.0, -0.3, 1.0e-300, 123.4, infinity<double>, 0.7071 };

    for (const auto* form : forms)
        for (size_t length = 1; length <= levels.size(); ++length)
        {
            std::vector<double> out (length, notANumber<double>);
            form->decibels (levels.data(), out.data(), (int) length);

            for (size_t i = 0; i < length; ++i)
            {
                const auto e = levels[i];
                const auto expected = e > 0.0 ? std::max (20.0 * std::log10 (e), -100.0) : -100.0;
                if (std::isinf (expected))
                    EXPECT_EQ (out[i], expected) << nameOf (form);
                else
                    EXPECT_NEAR (out[i], expected, 1.0e-9 * std::max (1.0, std::abs (expected))) << nameOf (form) << " " << e;
            }
        }
}

TEST (EngineKernels, GainsArePowersOfTheChangesDownToTheRange)
{
    // Changes within the 50 dB range, at it, beyond it, not a number, and
    // samples that do not change at all.
    const std::vector<float> changes { -0.01f, -6.0f, -49.99f, -50.0f, -50.01f, -120.0f, (float) notANumber<double>, -(float) infinity<double>, 3.0f, -20.0f, -1.0e-6f };
    const std::vector<bool> changingFlags { true, true, true, true, true, true, true, true, true, false, true };
    bool changing[16];

    for (size_t i = 0; i < changingFlags.size(); ++i)
        changing[i] = changingFlags[i];

    const auto floorGain = (float) std::pow (10.0, -50.0 / 20.0);

    for (const auto* form : forms)
        for (size_t length = 1; length <= changes.size(); ++length)
        {
            std::vector<double> gains (length, notANumber<double>);
            std::vector<float> levels (length, (float) notANumber<double>);
            form->gains (changes.data(), changing, 50.0, gains.data(), levels.data(), (int) length);

            for (size_t i = 0; i < length; ++i)
            {
                const auto g = changes[i];
                SCOPED_TRACE (testing::Message() << nameOf (form) << " change " << g);

                if (! changing[i])
                {
                    EXPECT_EQ (gains[i], 1.0);
                    EXPECT_EQ (levels[i], 0.0f);
                }
                else if (g >= -50.0f)
                {
                    const auto expected = std::pow (10.0, (double) g / 20.0);
                    EXPECT_NEAR (gains[i], expected, 4.0e-7 * expected);
                    EXPECT_EQ (levels[i], g);
                }
                else
                {
                    EXPECT_EQ (gains[i], (double) floorGain);
                    EXPECT_NEAR (levels[i], -50.0f, 1.0e-5f);
                }
            }
        }
}

TEST (EngineKernels, TheUsualRangeFloorIsTheOneWorkedOut)
{
    const auto usual = EngineKernels::RangeFloor::of (50.0);
    const EngineKernels::RangeFloor workedOut (50.0);
    EXPECT_EQ (std::memcmp (&usual, &workedOut, sizeof usual), 0);
}

TEST (EngineKernels, SineStagesFollowTheLibrarySinesAndRoughOnesStayWithinTheirBound)
{
    std::vector<float> inputs;

    for (int i = -400; i <= 400; ++i)
        inputs.push_back ((float) i * 0.0173f);

    for (const float x : { 0.0f, 1.5707964f, -3.1415927f, 6.2831855f, 40.0f, -1.0e-8f })
        inputs.push_back (x);

    std::vector<float> expected (inputs.size());
    testsupport::pinnedEngineKernels().sineStages (inputs.data(), expected.data(), (int) inputs.size());

    for (const auto* form : forms)
        for (const auto& [stages, bound] : { std::pair (form->sineStages, 1.0e-6f), std::pair (form->roughSineStages, 5.0e-5f) })
        {
            // An odd length leaves a padded tail in the vector form.
            std::vector<float> out (inputs.size());
            stages (inputs.data(), out.data(), (int) inputs.size());

            for (size_t i = 0; i < inputs.size(); ++i)
                ASSERT_NEAR (out[i], expected[i], bound) << nameOf (form) << " at " << inputs[i];

            float single;
            stages (&inputs[7], &single, 1);
            EXPECT_EQ (single, out[7]) << "a run of one gives what a longer run gives";
        }
}

TEST (EngineKernels, TheWideFormGivesTheSamplesOfTheNarrowOne)
{
    // Each lane takes the same steps on either register width, so the wide
    // form can stand in for the narrow one without a sample changing.
    std::vector<double> levels;
    std::vector<float> changes, drives;
    bool changing[67];

    for (int i = 0; i < 67; ++i)
    {
        levels.push_back (std::pow (10.0, (double) (i - 60) / 11.0));
        changes.push_back (-0.77f * (float) i);
        drives.push_back (0.05f * (float) (i - 33));
        changing[i] = i % 5 != 2;
    }

    const auto& wide = EngineKernels::wideVector();
    const auto& narrow = EngineKernels::vector();

    for (const int length : { 1, 3, 8, 13, 16, 48, 67 })
    {
        const auto w = runKernels (wide, levels.data(), changes.data(), changing, 40.0, drives.data(), length, 67);
        const auto n = runKernels (narrow, levels.data(), changes.data(), changing, 40.0, drives.data(), length, 67);

        EXPECT_EQ (w.decibels, n.decibels) << length;
        EXPECT_EQ (w.gains, n.gains) << length;
        EXPECT_EQ (w.levels, n.levels) << length;
        EXPECT_EQ (w.sines, n.sines) << length;
        EXPECT_EQ (w.roughSines, n.roughSines) << length;
    }
}

TEST (EngineKernels, TheWideFormGivesTheNarrowOnesBitsOverTheWholeRangeOfInputs)
{
    // Levels over every binade a follower reaches, changes past both ends of
    // the range, drives with runs of sines near zero and runs beyond a quarter
    // turn, in runs of the engine's length: the wide form steps differently
    // per register (a fused step or another reduction) shows as one bit.
    constexpr int run = 64, runs = 2048;
    std::vector<double> levels (run);
    std::vector<float> changes (run), drives (run);
    bool changing[run];
    std::uint64_t seed = 0x9e3779b97f4a7c15u;

    const auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return (double) (seed >> 11) / 9007199254740992.0;
    };

    const auto& wide = EngineKernels::wideVector();
    const auto& narrow = EngineKernels::vector();
    int differing = 0;

    for (int r = 0; r < runs && differing == 0; ++r)
    {
        const auto driveSpan = r % 2 == 0 ? 0.8 : 4.0;

        for (int i = 0; i < run; ++i)
        {
            levels[(size_t) i] = std::pow (10.0, -15.0 + 17.0 * next());
            changes[(size_t) i] = (float) (-150.0 + 200.0 * next());
            drives[(size_t) i] = (float) (driveSpan * (2.0 * next() - 1.0));
            changing[i] = next() < 0.9;
        }

        const auto w = runKernels (wide, levels.data(), changes.data(), changing, 50.0, drives.data(), run, run);
        const auto n = runKernels (narrow, levels.data(), changes.data(), changing, 50.0, drives.data(), run, run);

        differing += w.decibels != n.decibels;
        differing += w.gains != n.gains || w.levels != n.levels;
        differing += w.sines != n.sines;
        differing += w.roughSines != n.roughSines;
    }

    EXPECT_EQ (differing, 0);
}

TEST (EngineKernels, OneGainIsTheGainARunGivesToTheBit)
{
    // Every form's one-value gain against its own run of gains: changes over
    // every float's binade (not-a-number and infinities among them), densely
    // over the range a compressor reaches, at the usual range and another.
    std::vector<float> changes;

    for (std::uint64_t bits = 0; bits < (1ull << 32); bits += 4093)
    {
        float change;
        const auto pattern = (std::uint32_t) bits;
        std::memcpy (&change, &pattern, sizeof change);
        changes.push_back (change);
    }

    for (int i = -400000; i <= 200000; ++i)
        changes.push_back ((float) i * 3.0e-4f);

    const std::unique_ptr<bool[]> changing (new bool[changes.size()]);
    std::fill_n (changing.get(), changes.size(), true);

    for (const auto* form : { forms[0], forms[1], forms[2], &testsupport::pinnedEngineKernels() })
        for (const double rangeDb : { 50.0, 37.5 })
        {
            std::vector<double> gains (changes.size());
            form->gains (changes.data(), changing.get(), rangeDb, gains.data(), nullptr, (int) changes.size());
            int differing = 0;

            for (size_t i = 0; i < changes.size(); ++i)
            {
                const auto one = form->gainOf (changes[i], rangeDb);
                differing += std::memcmp (&one, &gains[i], sizeof one) != 0;
            }

            EXPECT_EQ (differing, 0) << (form == &testsupport::pinnedEngineKernels() ? "pinned" : nameOf (form)) << " at " << rangeDb << " dB";
        }
}
