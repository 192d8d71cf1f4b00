/*
 * Checks that Rehearsal::paint draws a component tree once through a rehearsal Graphics context.
 * Each visible part is drawn at the requested pixel scale, clipped to its place. Each Noting part
 * records the scale and clip of every paint call it receives. The test builds a small tree, paints
 * it at scales 1 and 2, and compares each part's records: one entry per paint for visible parts,
 * none for the hidden part or the part lying outside.
 */
#include <gtest/gtest.h>

#include "look/Rehearsal.h"

#include <vector>

namespace
{
    // Records one scale and one clip per paint call, so a vector's size counts how often the part
    // was painted.
    struct Noting : public juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            EXPECT_TRUE (Rehearsal::isRehearsal (g));
            // The physical pixel scale is where the scale passed to Rehearsal::paint is expected
            // to show.
            scales.push_back (g.getInternalContext().getPhysicalPixelScaleFactor());
            clips.push_back (g.getClipBounds());
            // These drawing calls only exercise the rehearsal context; nothing drawn is checked.
            g.fillAll (juce::Colours::red);
            g.drawText ("text", getLocalBounds(), juce::Justification::centred);
        }

        std::vector<float> scales;
        std::vector<juce::Rectangle<int>> clips;
    };
}

TEST (Rehearsal, EveryPartShownIsPaintedOnceAtItsDisplayScaleAndPlaceWhatIsHiddenOrOutsideIsNot)
{
    Noting panel, inner, nested, hidden, outside;
    panel.setBounds (50, 50, 100, 60);
    inner.setBounds (10, 10, 40, 30);
    // Inner is 40 x 30, so from 20,20 only 20 x 10 of nested lies inside it, which is the clip
    // expected below.
    nested.setBounds (20, 20, 30, 30); // half of it outside the inner part
    hidden.setBounds (0, 0, 20, 20);
    // X 120 is past the panel's width of 100, so no part of it can be shown.
    outside.setBounds (120, 0, 20, 20);
    panel.addAndMakeVisible (inner);
    inner.addAndMakeVisible (nested);
    // addChildComponent adds the part without making it visible.
    panel.addChildComponent (hidden);
    panel.addAndMakeVisible (outside);

    using Clips = std::vector<juce::Rectangle<int>>;

    for (const auto scale : { 1.0f, 2.0f })
    {
        // Cleared for each scale so a pass sees only its own paints.
        for (auto* c : { &panel, &inner, &nested, &hidden, &outside })
        {
            c->scales.clear();
            c->clips.clear();
        }

        Rehearsal::paint (panel, scale);

        EXPECT_EQ (panel.scales, std::vector<float> { scale });
        EXPECT_EQ (panel.clips, Clips ({ { 0, 0, 100, 60 } }));
        EXPECT_EQ (inner.scales, std::vector<float> { scale });
        EXPECT_EQ (inner.clips, Clips ({ { 0, 0, 40, 30 } }));
        EXPECT_EQ (nested.clips, Clips ({ { 0, 0, 20, 10 } })) << "clipped by its parent";
        EXPECT_TRUE (hidden.scales.empty());
        EXPECT_TRUE (outside.scales.empty());
    }
}
