/*
 * Drives a processor's routing directly through parameterChanged, or through the parameter tree,
 * and reads the mirrored values back. The cases cover link snapping to steps while the step switch
 * is on, non-finite values being ignored, and mirrors following changes made through the tree.
 */
#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"

namespace
{
    // Sets a parameter by its real value, converted to the 0 to 1 range that the setter takes.
    void setRaw (PluginProcessor& p, const juce::String& id, float value)
    {
        auto* parameter = p.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

TEST (Routing, LinkSnapsToItsStepsWhileTheStepSwitchIsOn)
{
    struct Case { float stepSwitch; float link; float expected; };
    // With the switch on, 100 becomes 97 and 30 becomes 37.05. With it off, the value passes
    // through unchanged.
    const Case cases[] = {
        { 1.0f, 100.0f, 97.0f }, { 0.0f, 100.0f, 100.0f },
        { 1.0f, 30.0f, 37.05f },   // 20.40198 and 37.05 are not equally near: 37.05 wins
        { 1.0f, 10.9f, 0.0f },     // 10 after truncation: nearer to 0 than to 20.40198
        { 0.0f, 55.0f, 55.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.stepSwitch << " / " << c.link);
        PluginProcessor p;
        // The switch is set before the link, so the link value arrives while snapping is already
        // on or off.
        p.parameterChanged (pLinkStepContBtn, c.stepSwitch);
        p.parameterChanged (pLinkSldr, c.link);
        EXPECT_FLOAT_EQ (p.linkMirror.get(), c.expected);
    }

    // Switching the steps off re-applies the mirror, which holds the snapped value.
    PluginProcessor p;
    p.parameterChanged (pLinkStepContBtn, 1.0f);
    p.parameterChanged (pLinkSldr, 100.0f);
    p.parameterChanged (pLinkStepContBtn, 0.0f);
    EXPECT_FLOAT_EQ (p.linkMirror.get(), 97.0f);
}

TEST (Routing, ValueThatIsNotANumberChangesNothing)
{
    PluginProcessor p;
    // Timer 0 runs while the bad values arrive and is stopped at the end of the test.
    p.startTimer (0, 1000);

    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() })
    {
        p.parameterChanged (pThresholdSldr, bad);
        p.parameterChanged (pLinkSldr, bad);
        p.parameterChanged (pBiasSldr, bad);
    }

    // NaN and both infinities leave every mirror, the bias smoother's target and the pending flag
    // as a fresh processor holds them.
    EXPECT_EQ (p.thresholdMirror.get(), -10.0f);
    EXPECT_EQ (p.linkMirror.get(), 100.0f);
    EXPECT_FALSE (p.biasSmoother.hasRequestedTarget());
    EXPECT_FALSE (p.redDotPending.load());
    p.stopTimer (0);
}

TEST (Routing, MirrorsFollowTheParameterTree)
{
    PluginProcessor p;
    // These go through the parameter tree rather than parameterChanged, so the mirrors must follow
    // the tree's own notifications.
    setRaw (p, pThresholdSldr, -23.5f);
    setRaw (p, pHammerSldr, 2.0f);
    setRaw (p, pBWLimiterModeSldr, 0.0f);
    EXPECT_FLOAT_EQ (p.thresholdMirror.get(), -23.5f);
    EXPECT_EQ (p.hammerMirror.get(), 2.0f);
    EXPECT_EQ (p.limiterModeMirror.get(), 0.0f);
}
