/*
 * Runs a detector's filter chain sample by sample over a stereo pair, each filter stepped as a
 * two-lane StereoBiquad made from its two channel filters. The template flags drop the high-pass,
 * the link and the closing filter from the loop at compile time. run() checks that the required
 * filters exist and that every filter is ready, then calls one of eight instantiations from a
 * table.
 */
#include "dsp/DetectorFilterPass.h"

#include "dsp/StereoBiquad.h"

namespace
{
    using vexcore::Stereo;
    using vexcore::StereoBiquad;

    StereoBiquad pairOf (MSIIR& filter) noexcept
    {
        return { filter.filter[0], filter.filter[1] };
    }

    template <bool withHighPass, bool withLink, bool withClosing>
    void filterPass (const DetectorFilterPass& pass, double* left, double* right, int numSamples) noexcept
    {
        StereoBiquad bandA = pairOf (*pass.bandA), bandB = pairOf (*pass.bandB);
        StereoBiquad first = pairOf (*pass.shelves[0]), second = pairOf (*pass.shelves[1]), third = pairOf (*pass.shelves[2]);
        // A filter left out stands on another one's values and is never stepped.
        StereoBiquad highPass = pairOf (withHighPass ? *pass.highPass : *pass.bandA);
        StereoBiquad closing = pairOf (withClosing ? *pass.closing : *pass.bandA);
        const auto link = Stereo::both (pass.link);
        const auto two = Stereo::both (2.0);

        for (int i = 0; i < numSamples; ++i)
        {
            auto x = Stereo::of (left[i], right[i]);

            if constexpr (withHighPass)
                x = highPass.step (x);

            // The parentheses fix the order of the sums, since floating-point addition is not
            // associative. Both bands are stepped on the same input x.
            x = (x + bandA.step (x)) + bandB.step (x);
            x = third.step (second.step (first.step (x)));

            if constexpr (withLink)
            {
                // Lane by lane (left + right) / 2: addition commutes, so both
                // lanes hold the same mean.
                const auto mid = (x + x.swapped()) / two;
                // Example with link 0.5: left 2 and right 4 give a mid of 3, so left becomes 2.5
                // and right 3.5.
                x = x + link * (mid - x);
            }

            if constexpr (withClosing)
                x = closing.step (x);

            x.storeTo (left + i, right + i);
        }

        // Only the pairs stepped in the loop keep their state. The pairs built on bandA in place
        // of a dropped filter are left alone, since bandA's own pair is the one that ran.
        if constexpr (withHighPass)
            highPass.keep();

        bandA.keep();
        bandB.keep();
        first.keep();
        second.keep();
        third.keep();

        if constexpr (withClosing)
            closing.keep();
    }

    using Pass = void (*) (const DetectorFilterPass&, double*, double*, int) noexcept;

    // Indexed by high-pass, link and closing filter, each 0 or 1.
    constexpr Pass passes[2][2][2] = {
        { { filterPass<false, false, false>, filterPass<false, false, true> },
          { filterPass<false, true, false>, filterPass<false, true, true> } },
        { { filterPass<true, false, false>, filterPass<true, false, true> },
          { filterPass<true, true, false>, filterPass<true, true, true> } }
    };
}

bool DetectorFilterPass::run (double* left, double* right, int numSamples) const noexcept
{
    // The bands and all three shelves are required, and a null among them returns false before any
    // filter is asked.
    if (bandA == nullptr || bandB == nullptr || shelves[0] == nullptr || shelves[1] == nullptr || shelves[2] == nullptr)
        return false;

    // Every filter is asked, so each takes any response handed over meanwhile.
    bool ready = true;

    for (auto* f : { highPass, bandA, bandB, shelves[0], shelves[1], shelves[2], closing })
        if (f != nullptr)
            ready &= ! f->bypassed.load() & f->filter[0].readyForTargets() & f->filter[1].readyForTargets();

    if (! ready)
        return false;

    // Each flag indexes 0 or 1. A linked pass with a closing filter and no high-pass picks
    // passes[0][1][1].
    passes[highPass != nullptr][linked][closing != nullptr](*this, left, right, numSamples);
    return true;
}
