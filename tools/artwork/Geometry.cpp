/*
 * Turns cubic Bézier curves given in frame fractions into fader tracks that map a value proportion
 * to a point, a normal, a drawn path, or back from a point to the nearest proportion. The
 * constructor samples the curve once between tLow and tHigh and stores normalised cumulative
 * lengths. tFor inverts that table, so at(), and through it normalAt, path and nearest, spaces
 * equal value steps equally on screen. The named curves are function-local statics, built on their
 * first call and shared by every caller.
 */
#include "Geometry.h"

namespace geometry
{
    CurveTrack::CurveTrack (std::array<juce::Point<float>, 4> fractions, float low, float high, float frameAspect)
        : p (fractions),
          tLow (low),
          tHigh (high)
    {
        // 512 segments give 513 entries, starting at 0 and, after normalising, ending at 1; tFor
        // depends on both ends.
        constexpr int steps = 512;
        lengths.reserve (steps + 1);
        lengths.push_back (0.0f);

        // Lengths are measured in the frame's own proportions, so that the thumb
        // moves evenly on screen, not in the unit square.
        const auto scaled = [&] (float t) { auto b = bezier (t); return juce::Point<float> (b.x * frameAspect, b.y); };
        auto previous = scaled (tLow);
        float total = 0.0f;

        for (int i = 1; i <= steps; ++i)
        {
            const auto next = scaled (tLow + (tHigh - tLow) * (float) i / (float) steps);
            total += next.getDistanceFrom (previous);
            lengths.push_back (total);
            previous = next;
        }

        for (auto& l : lengths)
            l /= total;
    }

    juce::Point<float> CurveTrack::bezier (float t) const noexcept
    {
        const auto u = 1.0f - t;
        return p[0] * (u * u * u) + p[1] * (3.0f * u * u * t) + p[2] * (3.0f * u * t * t) + p[3] * (t * t * t);
    }

    // lower_bound finds the first cumulative length at or above the proportion, and the position
    // inside that segment is interpolated linearly; e.g. halfway between lengths[10] and
    // lengths[11] gives i = 11, within = 0.5, t = tLow + (tHigh - tLow) * 10.5 / 512.
    float CurveTrack::tFor (float proportion) const noexcept
    {
        proportion = juce::jlimit (0.0f, 1.0f, proportion);
        const auto it = std::lower_bound (lengths.begin(), lengths.end(), proportion);
        const auto i = (int) std::distance (lengths.begin(), it);

        // Proportion 0 matches lengths[0] and so maps straight to tLow.
        if (i <= 0)
            return tLow;

        const auto steps = (float) (lengths.size() - 1);
        const auto l0 = lengths[(size_t) i - 1], l1 = lengths[(size_t) i];
        // Two equal samples would give a zero span, so the start of the segment is used instead.
        const auto within = l1 > l0 ? (proportion - l0) / (l1 - l0) : 0.0f;
        return tLow + (tHigh - tLow) * ((float) (i - 1) + within) / steps;
    }

    juce::Point<float> CurveTrack::at (float proportion, juce::Rectangle<float> frame) const
    {
        const auto f = bezier (tFor (proportion));
        return { frame.getX() + f.x * frame.getWidth(), frame.getY() + f.y * frame.getHeight() };
    }

    juce::Point<float> CurveTrack::normalAt (float proportion, juce::Rectangle<float> frame, bool outward) const
    {
        // The tangent is a central difference over ±0.01 of proportion; tFor clamps to 0..1, so at
        // the ends the difference becomes one-sided.
        const auto a = at (proportion - 0.01f, frame);
        const auto b = at (proportion + 0.01f, frame);
        auto tangent = b - a;
        const auto len = std::hypot (tangent.x, tangent.y);
        tangent = tangent / (len > 0.0f ? len : 1.0f);
        juce::Point<float> normal (-tangent.y, tangent.x);

        // Outward points away from the chord between the two ends, to the convex side.
        const auto chordMid = (at (0.0f, frame) + at (1.0f, frame)) * 0.5f;
        const auto here = at (proportion, frame);
        const auto towardsChord = chordMid - here;

        // The normal is flipped when it already faces the chord but outward is wanted, or faces
        // away but inward is wanted.
        if ((normal.x * towardsChord.x + normal.y * towardsChord.y > 0.0f) == outward)
            normal = -normal;

        return normal;
    }

    juce::Path CurveTrack::path (juce::Rectangle<float> frame, float from, float to) const
    {
        juce::Path result;
        // 96 straight segments approximate the curve between the two proportions.
        constexpr int steps = 96;

        for (int i = 0; i <= steps; ++i)
        {
            const auto pt = at (from + (to - from) * (float) i / (float) steps, frame);

            if (i == 0)
                result.startNewSubPath (pt);
            else
                result.lineTo (pt);
        }

        return result;
    }

    float CurveTrack::nearest (juce::Point<float> point, juce::Rectangle<float> frame) const
    {
        float best = 0.0f, bestDistance = std::numeric_limits<float>::max();

        // A brute-force search over 1001 proportions, so the result is accurate to 0.001; since
        // the comparison is strict, the first of two equal distances wins.
        for (int i = 0; i <= 1000; ++i)
        {
            const auto prop = (float) i / 1000.0f;
            const auto d = at (prop, frame).getDistanceFrom (point);

            if (d < bestDistance)
            {
                bestDistance = d;
                best = prop;
            }
        }

        return best;
    }

    // The value runs upwards on the crescents: the curves are listed top to
    // bottom, so their minimum is the high end of t.
    const CurveTrack& attackCurve()
    {
        // The last argument is width over height of the frame, as the constructor's scaled lambda
        // multiplies x by it.
        static const CurveTrack c ({ { { 1.0f, 1.0f }, { 0.17f, 0.6f }, { 0.17f, 0.2f }, { 1.0f, 0.0f } } }, 0.1f, 0.9f, 152.0f / 403.0f);
        return c;
    }

    const CurveTrack& releaseCurve()
    {
        static const CurveTrack c ({ { { 0.1f, 1.0f }, { 0.9f, 0.6f }, { 0.9f, 0.2f }, { 0.1f, 0.0f } } }, 0.1f, 0.9f, 152.0f / 403.0f);
        return c;
    }

    const CurveTrack& kneeCurve()
    {
        static const CurveTrack c ({ { { 0.0f, 1.0f }, { 0.8f, 0.6f }, { 0.8f, 0.2f }, { 0.0f, 0.0f } } }, 0.1f, 0.9f, 152.0f / 403.0f);
        return c;
    }

    const CurveTrack& linkCurve()
    {
        static const CurveTrack c ({ { { 0.0f, 0.0f }, { 0.3f, 0.7f }, { 0.6f, 0.7f }, { 1.0f, 0.0f } } }, 0.07f, 0.93f, 304.0f / 129.0f);
        return c;
    }

    const CurveTrack& dynamicsCurve()
    {
        static const CurveTrack c ({ { { 0.0f, 0.0f }, { 0.3f, 0.7f }, { 0.6f, 0.7f }, { 1.0f, 0.0f } } }, 0.07f, 0.93f, 483.0f / 159.0f);
        return c;
    }

    const CurveTrack& archCurve()
    {
        static const CurveTrack c ({ { { 0.05f, 0.6f }, { 0.3f, 0.1f }, { 0.6f, 0.0f }, { 0.95f, 0.5f } } }, 0.06f, 0.94f, 304.0f / 129.0f);
        return c;
    }
}
