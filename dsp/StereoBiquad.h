#pragma once

#include "dsp/VEXCore.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vexcore
{
    /** A left and a right sample side by side: one register where the build
        has SSE2, two doubles otherwise. Each lane's arithmetic is the scalar
        arithmetic of that lane, so results are the same to the bit. */
#if defined(__SSE2__)
    struct Stereo
    {
        __m128d v;

        static Stereo of (double left, double right) noexcept { return { _mm_set_pd (right, left) }; }
        static Stereo both (double value) noexcept { return { _mm_set1_pd (value) }; }

        double left() const noexcept { return _mm_cvtsd_f64 (v); }
        double right() const noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }

        void storeTo (double* left, double* right) const noexcept
        {
            _mm_storel_pd (left, v);
            _mm_storeh_pd (right, v);
        }

        /** The right sample on the left and the left on the right. */
        Stereo swapped() const noexcept { return { _mm_shuffle_pd (v, v, 1) }; }

        /** Each lane as it is where its magnitude lies above low and at most
            high, else +0: a mask in place of a branch per lane. */
        Stereo zeroedOutside (double low, double high) const noexcept
        {
            const auto magnitude = _mm_andnot_pd (_mm_set1_pd (-0.0), v);
            const auto within = _mm_and_pd (_mm_cmpgt_pd (magnitude, _mm_set1_pd (low)),
                                            _mm_cmple_pd (magnitude, _mm_set1_pd (high)));
            return { _mm_and_pd (v, within) };
        }

        friend Stereo operator+ (Stereo a, Stereo b) noexcept { return { _mm_add_pd (a.v, b.v) }; }
        friend Stereo operator- (Stereo a, Stereo b) noexcept { return { _mm_sub_pd (a.v, b.v) }; }
        friend Stereo operator* (Stereo a, Stereo b) noexcept { return { _mm_mul_pd (a.v, b.v) }; }
        friend Stereo operator/ (Stereo a, Stereo b) noexcept { return { _mm_div_pd (a.v, b.v) }; }
    };
#else
    struct Stereo
    {
        double l, r;

        static Stereo of (double left, double right) noexcept { return { left, right }; }
        static Stereo both (double value) noexcept { return { value, value }; }

        double left() const noexcept { return l; }
        double right() const noexcept { return r; }

        void storeTo (double* left, double* right) const noexcept
        {
            *left = l;
            *right = r;
        }

        Stereo swapped() const noexcept { return { r, l }; }

        Stereo zeroedOutside (double low, double high) const noexcept
        {
            const auto within = [low, high] (double x) {
                const auto magnitude = x < 0.0 ? -x : x;
                return magnitude > low && magnitude <= high ? x : 0.0;
            };

            return { within (l), within (r) };
        }

        friend Stereo operator+ (Stereo a, Stereo b) noexcept { return { a.l + b.l, a.r + b.r }; }
        friend Stereo operator- (Stereo a, Stereo b) noexcept { return { a.l - b.l, a.r - b.r }; }
        friend Stereo operator* (Stereo a, Stereo b) noexcept { return { a.l * b.l, a.r * b.r }; }
        friend Stereo operator/ (Stereo a, Stereo b) noexcept { return { a.l / b.l, a.r / b.r }; }
    };
#endif

    /** Two biquads' target coefficients side by side, as a pair steps them. */
    struct BiquadPairTargets
    {
        Stereo b0, b1, b2, a1, a2;

        static BiquadPairTargets of (const Filter& left, const Filter& right) noexcept
        {
            const auto* cl = left.coefficients.getRawDataPointer();
            const auto* cr = right.coefficients.getRawDataPointer();
            return { Stereo::of (cl[0], cr[0]), Stereo::of (cl[1], cr[1]), Stereo::of (cl[2], cr[2]),
                     Stereo::of (cl[3], cr[3]), Stereo::of (cl[4], cr[4]) };
        }
    };

    /** A biquad per channel on its target coefficients, both recursions in
        one register, for loops that run several filters over a sample before
        the next: recursions that do not feed each other then overlap instead
        of waiting for each other. The same operations in the same order as a
        Filter's own step, so the same samples.

        Both filters must be readyForTargets(). The states are read when it is
        made and written back (and snapped, as after a Filter's block) by keep().
        Targets is BiquadPairTargets, gathered from the filters when the pair
        is made, or a reference to targets an owner gathered before and keeps
        while they hold: the steps then read them where they are kept.
    */
    template <typename Targets>
    class StereoBiquadOn
    {
    public:
        StereoBiquadOn (Filter& leftFilter, Filter& rightFilter, Targets targets) noexcept
            : left (leftFilter),
              right (rightFilter),
              c (targets),
              s0 (Stereo::of (leftFilter.getState()[0], rightFilter.getState()[0])),
              s1 (Stereo::of (leftFilter.getState()[1], rightFilter.getState()[1]))
        {
        }

        Stereo step (Stereo x) noexcept
        {
            const auto y = c.b0 * x + s0;
            s0 = (c.b1 * x - c.a1 * y) + s1;
            s1 = c.b2 * x - c.a2 * y;
            return y;
        }

        void keep() noexcept
        {
            // Snapped in the register as Filter::snapToZero would in memory,
            // without reading the stored states back lane by lane.
            constexpr auto low = Filter::snapBound, high = Filter::snapLargest;
            s0.zeroedOutside (low, high).storeTo (left.getState(), right.getState());
            s1.zeroedOutside (low, high).storeTo (left.getState() + 1, right.getState() + 1);
        }

    private:
        Filter& left;
        Filter& right;
        Targets c;
        Stereo s0, s1;
    };

    /** A pair on the targets its filters hold when it is made. */
    class StereoBiquad : public StereoBiquadOn<BiquadPairTargets>
    {
    public:
        StereoBiquad (Filter& leftFilter, Filter& rightFilter) noexcept
            : StereoBiquadOn (leftFilter, rightFilter, BiquadPairTargets::of (leftFilter, rightFilter))
        {
        }
    };
}
