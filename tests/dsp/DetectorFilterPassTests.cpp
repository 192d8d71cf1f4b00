/*
 * Checks that a DetectorFilterPass built over a detector's seven MSIIR filters gives the same
 * samples and filter states, to the bit, as running those filters one after another. Each Detector
 * owns its filters. settle runs noise through them until the glides from preparation end. One twin
 * then runs the filters in turn while the other runs the pass, and sameStateAs compares every
 * filter afterwards. A second test expects the pass to return false and leave the block untouched
 * when a filter is gliding or bypassed.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "SignalTestUtils.h"
#include "dsp/DetectorFilterPass.h"

namespace
{
    constexpr double detectorRate = 48000.0;
    constexpr int detectorBlockSize = 256;

    // A detector's seven filters, each channel at its own setting so that a
    // lane mixed up with the other shows.
    struct Detector
    {
        Detector()
        {
            // Index k gives each filter its role in runInTurn and pass: 0 is the high-pass, 1 and
            // 2 are the parallel bands, 3 to 5 are the shelves in series, and 6 is the closing
            // filter.
            const MSIIR::FilterType types[] = { MSIIR::highPass, MSIIR::bandPass, MSIIR::bandPass, MSIIR::highShelf,
                                                MSIIR::highShelf, MSIIR::lowShelf, MSIIR::peak };
            const float frequencies[] = { 90.0f, 666.0f, 2530.0f, 700.0f, 45.0f, 9000.0f, 45.0f };

            for (size_t k = 0; k < filters.size(); ++k)
            {
                filters[k] = std::make_unique<MSIIR> (types[k]);
                auto& f = *filters[k];

                for (int ch = 0; ch < 2; ++ch)
                {
                    // The right channel sits at 1.3 times the left's frequency, with lower q and
                    // gain. For example, the 90 Hz high-pass runs at 117 Hz on the right, so a
                    // pass that swapped lanes would give other bits.
                    f.frequency[ch] = frequencies[k] * (ch == 0 ? 1.0f : 1.3f);
                    f.q[ch] = ch == 0 ? 1.0f : 0.6f;
                    f.gain[ch] = ch == 0 ? 1.4f : 0.7f;
                }

                // Every block these tests run is at most 256 samples long, within the prepared
                // size.
                f.prepare ({ detectorRate, (juce::uint32) detectorBlockSize, 2 });
            }
        }

        // The filters one after another, as the section runs them.
        void runInTurn (juce::AudioBuffer<double>& buffer, bool withHighPass, bool linked, double link, bool withClosing)
        {
            if (withHighPass)
                filters[0]->process (buffer);

            // Both bands filter copies of the same input and are then added onto it. The buffer
            // ends as input plus both band outputs, so bandB must never see bandA's output.
            juce::AudioBuffer<double> bandA, bandB;
            bandA.makeCopyOf (buffer);
            bandB.makeCopyOf (buffer);
            filters[1]->process (bandA);
            filters[2]->process (bandB);

            for (int c = 0; c < 2; ++c)
            {
                buffer.addFrom (c, 0, bandA, c, 0, buffer.getNumSamples());
                buffer.addFrom (c, 0, bandB, c, 0, buffer.getNumSamples());
            }

            MSIIR::processInSeries ({ filters[3].get(), filters[4].get(), filters[5].get() }, buffer);

            if (linked)
            {
                // This pulls each channel toward the mid by link. With link 0.35, l = 1 and r = 0
                // give a mid of 0.5, then l = 0.825 and r = 0.175.
                auto* l = buffer.getWritePointer (0);
                auto* r = buffer.getWritePointer (1);

                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    const auto mid = (l[i] + r[i]) / 2.0;
                    l[i] = l[i] + link * (mid - l[i]);
                    r[i] = r[i] + link * (mid - r[i]);
                }
            }

            if (withClosing)
                filters[6]->process (buffer);
        }

        // Long enough for every glide from preparation to land on its targets.
        void settle()
        {
            // 120 blocks of 256 samples are 30720 samples, 0.64 s at 48 kHz, each block with noise
            // indexed by b.
            for (int b = 0; b < 120; ++b)
            {
                auto block = testsignal::stereoNoise (detectorBlockSize, b);
                runInTurn (block, true, false, 0.0, true);
            }
        }

        DetectorFilterPass pass (bool withHighPass, bool linked, double link, bool withClosing) const
        {
            DetectorFilterPass p;
            // A null highPass or closing leaves that filter out, matching runInTurn's flags.
            p.highPass = withHighPass ? filters[0].get() : nullptr;
            p.bandA = filters[1].get();
            p.bandB = filters[2].get();

            // Shelf k is filter k + 3, in the same order processInSeries takes them in runInTurn.
            for (int k = 0; k < DetectorFilterPass::numShelves; ++k)
                p.shelves[k] = filters[(size_t) k + 3].get();

            p.linked = linked;
            p.link = link;
            p.closing = withClosing ? filters[6].get() : nullptr;
            return p;
        }

        // Both detectors must hold the same roles in the same order, since filtersLike compares
        // index by index.
        bool sameStateAs (Detector& other) const
        {
            for (size_t k = 0; k < filters.size(); ++k)
                if (! filters[k]->filtersLike (*other.filters[k]))
                    return false;

            return true;
        }

        std::array<std::unique_ptr<MSIIR>, 7> filters;
    };
}

TEST (DetectorFilterPass, GivesTheSamplesAndStatesOfTheFiltersRunInTurn)
{
    for (int flags = 0; flags < 8; ++flags)
    {
        // The three low bits of flags cover all eight combinations of high-pass, link and closing.
        const bool withHighPass = (flags & 1) != 0, linked = (flags & 2) != 0, withClosing = (flags & 4) != 0;
        SCOPED_TRACE ("high-pass " + std::to_string (withHighPass) + ", link " + std::to_string (linked)
                      + ", closing " + std::to_string (withClosing));

        // Two separately built detectors settled on the same noise, so they start in the same
        // state.
        Detector inTurn, inOnePass;
        inTurn.settle();
        inOnePass.settle();

        for (int b = 0; b < 3; ++b)
        {
            // A short block, a full one and a single sample: the states carry over.
            const int lengths[] = { 37, detectorBlockSize, 1 };
            auto expected = testsignal::stereoNoise (lengths[b], 1000 + b);
            auto actual = expected;

            inTurn.runInTurn (expected, withHighPass, linked, 0.35, withClosing);
            ASSERT_TRUE (inOnePass.pass (withHighPass, linked, 0.35, withClosing)
                             .run (actual.getWritePointer (0), actual.getWritePointer (1), actual.getNumSamples()));

            EXPECT_TRUE (testsignal::sameBits (actual, expected)) << "block " << b;
            EXPECT_TRUE (inOnePass.sameStateAs (inTurn)) << "block " << b;
        }
    }
}

TEST (DetectorFilterPass, LeavesTheSamplesAloneWhereAFilterGlidesOrIsBypassed)
{
    for (const bool bypass : { false, true })
    {
        SCOPED_TRACE (bypass ? "bypassed" : "gliding");
        Detector detector;
        detector.settle();

        // The pass is stopped in one of two ways: bypassing the second band, or giving one shelf a
        // new right-channel gain so that its coefficients glide toward the new target.
        if (bypass)
            detector.filters[2]->bypassed = true;
        else
        {
            detector.filters[4]->gain[1] = 2.0f;
            detector.filters[4]->updateCoefficients();
        }

        const auto original = testsignal::stereoNoise (detectorBlockSize, 7);
        auto block = original;
        EXPECT_FALSE (detector.pass (true, true, 0.5, true).run (block.getWritePointer (0), block.getWritePointer (1), detectorBlockSize));
        EXPECT_TRUE (testsignal::sameBits (block, original));
    }
}
