/*
 * Tests how parameter changes are routed from the processor to its two sections, the two dynamic
 * equalisers, the gains, the mixer, and the output limiter and clipper, and to the mirrors that
 * hold each setting's last value. Most cases call parameterChanged through the seam, which skips
 * the parameter tree; setRaw goes through the tree so that its listener path is exercised. A
 * change to one setting often re-applies values derived from others, such as the ratio from
 * OverDrive and RatioFeel or the times from the step switch, so cases list their changes in the
 * order they are applied. The last test checks that routing allocates nothing once the processor
 * is prepared.
 */
#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorSeam.h"

namespace
{
    using Reader = std::function<double (PluginProcessor&)>;

    // One expectation: a label for failure output, how to read the value from a processor, and the
    // value expected.
    struct Check
    {
        const char* what;
        Reader read;
        double expected;
    };

    // A named case: changes applied in order to a fresh processor, followed by every check read
    // from it.
    struct RoutingCase
    {
        const char* name;
        std::vector<std::pair<juce::String, float>> changes;
        std::vector<Check> checks;
    };

    // Index 1 reads the first section and any other index reads the second; the entry picks a slot
    // of paramValues.
    Reader section (int index, SubProcessor::SubProcessorParams entry)
    {
        return [index, entry] (PluginProcessor& p) {
            return (double) (index == 1 ? p.subProcessor1 : p.subProcessor2).paramValues[(size_t) entry].load();
        };
    }

    // Readers for the low dynamic equaliser's parameter slots; highEq below does the same for the
    // high one.
    Reader lowEq (R33::R33Params entry)
    {
        return [entry] (PluginProcessor& p) { return (double) PluginProcessorSeam::lowDynamicEq (p).params[entry].load(); };
    }
    Reader highEq (R33::R33Params entry)
    {
        return [entry] (PluginProcessor& p) { return (double) PluginProcessorSeam::highDynamicEq (p).params[entry].load(); };
    }

    // Each case gets its own processor, prepared at 44100 Hz with 512-sample blocks, so no state
    // leaks from one case to the next.
    void runRoutingCases (const std::vector<RoutingCase>& cases)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            PluginProcessor p;
            p.prepareToPlay (44100.0, 512);

            for (const auto& [id, value] : c.changes)
                PluginProcessorSeam::parameterChanged (p, id, value);

            // The tolerance is relative above magnitude 1: an expected 929.0826 allows about
            // 0.0093, -10 allows 1e-4, and 0.7 allows 1e-5.
            for (const auto& check : c.checks)
                EXPECT_NEAR (check.read (p), check.expected, 1.0e-5 * std::max (1.0, std::abs (check.expected))) << check.what;
        }
    }

    void setRaw (PluginProcessor& p, const juce::String& id, float value)
    {
        // Goes through the tree: the plain value is converted to the 0..1 range and set with host
        // notification, so the mirrors are reached by the tree's own listener path.
        auto* parameter = p.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

TEST (Routing, LinkSnapsToItsStepsWhileTheStepSwitchIsOn)
{
    struct Case
    {
        float stepSwitch;
        float link;
        float expected;
    };
    // A stepSwitch of 1 turns link snapping on; with 0 the link value passes through unchanged.
    const Case cases[] = {
        { 1.0f, 100.0f, 97.0f },
        { 0.0f, 100.0f, 100.0f },
        { 1.0f, 30.0f, 37.05f }, // 20.40198 and 37.05 are not equally near: 37.05 wins
        { 1.0f, 10.9f, 0.0f }, // 10 after truncation: nearer to 0 than to 20.40198
        { 0.0f, 55.0f, 55.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.stepSwitch << " / " << c.link);
        PluginProcessor p;
        // The switch is applied first, so the link value arrives with snapping already on or off.
        PluginProcessorSeam::parameterChanged (p, pLinkStepContBtn, c.stepSwitch);
        PluginProcessorSeam::parameterChanged (p, pLinkSldr, c.link);
        EXPECT_FLOAT_EQ (PluginProcessorSeam::linkMirror (p).get(), c.expected);
    }

    // Switching the steps off re-applies the mirror, which holds the snapped value.
    PluginProcessor p;
    PluginProcessorSeam::parameterChanged (p, pLinkStepContBtn, 1.0f);
    PluginProcessorSeam::parameterChanged (p, pLinkSldr, 100.0f);
    PluginProcessorSeam::parameterChanged (p, pLinkStepContBtn, 0.0f);
    EXPECT_FLOAT_EQ (PluginProcessorSeam::linkMirror (p).get(), 97.0f);
}

TEST (Routing, ValueThatIsNotANumberChangesNothing)
{
    PluginProcessor p;
    // Timer 0 runs while the bad values arrive and is stopped at the end.
    PluginProcessorSeam::startTimer (p, 0, 1000);

    // NaN and both infinities are fed to three controls, and none of them may move a mirror or the
    // bias target.
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() })
    {
        PluginProcessorSeam::parameterChanged (p, pThresholdSldr, bad);
        PluginProcessorSeam::parameterChanged (p, pLinkSldr, bad);
        PluginProcessorSeam::parameterChanged (p, pBiasSldr, bad);
    }

    // -10 and 100 are the values the mirrors start with, since no valid value was ever sent.
    EXPECT_EQ (PluginProcessorSeam::thresholdMirror (p).get(), -10.0f);
    EXPECT_EQ (PluginProcessorSeam::linkMirror (p).get(), 100.0f);
    // Bias asked for no new target: taking over what was asked leaves it at rest.
    auto& bias = PluginProcessorSeam::biasSmoother (p);
    EXPECT_EQ (bias.skip (0), 0.0);
    EXPECT_EQ (bias.getTargetValue(), 0.0);
    EXPECT_FALSE (p.extraState.redDotPending.load());
    PluginProcessorSeam::stopTimer (p, 0);
}

TEST (Routing, MirrorsFollowTheParameterTree)
{
    PluginProcessor p;
    // Each value is set through the tree, and the mirrors pick it up with no direct
    // parameterChanged call.
    setRaw (p, pThresholdSldr, -23.5f);
    setRaw (p, pHammerSldr, 2.0f);
    setRaw (p, pBWLimiterModeSldr, 0.0f);
    EXPECT_FLOAT_EQ (PluginProcessorSeam::thresholdMirror (p).get(), -23.5f);
    EXPECT_EQ (PluginProcessorSeam::hammerMirror (p).get(), 2.0f);
    EXPECT_EQ (PluginProcessorSeam::limiterModeMirror (p).get(), 0.0f);
}

TEST (Routing, ParametersReachSectionsDynamicEqualisersGainsMixerAndClipper)
{
    using SP = SubProcessor;
    // Reads the wet share from the mixer.
    const Reader wet = [] (PluginProcessor& p) { return PluginProcessorSeam::wetMixProportion (p).load(); };

    // Each row gives the changes, applied in order, and the values expected afterwards. Derived
    // figures such as the high-band threshold, the OverDrive ratios and the stepped times are
    // checked exactly as listed. Plainer ones follow from the input: a -6 dB trim gives 10^(-6/20)
    // ≈ 0.5012, +6 dB ≈ 1.9953, a -18 dB make-up ≈ 0.1259, and mix 30, the dry share, leaves a wet
    // share of 0.7. The limiter threshold also becomes the clipper's ceiling, and the RatioFeel
    // row shows that the low equaliser's ratio ignores the feel.
    runRoutingCases ({
        { "threshold", { { pThresholdSldr, -10.0f } }, { { "section 1", section (1, SP::Threshold), -10.0 }, { "section 2", section (2, SP::Threshold), -10.0 }, { "low threshold", lowEq (R33::detectorThreshold), -10.0 }, { "high threshold", highEq (R33::detectorThreshold), -16.180339 } } },

        { "ratio with OverDrive 50", { { pRatioFeelBtn, 0.0f }, { pODSldr, 50.0f }, { pRatioSldr, 3.0f } }, { { "section 1 takes the index", section (1, SP::Ratio), 3.0 }, { "section 2", section (2, SP::Ratio), 3.92704 }, { "low ratio", lowEq (R33::detectorRatio), 6.85408 } } },

        { "RatioFeel re-applies the ratio", { { pRatioFeelBtn, 0.0f }, { pODSldr, 50.0f }, { pRatioSldr, 3.0f }, { pRatioFeelBtn, 1.0f } }, { { "section 2", section (2, SP::Ratio), 3.736066 }, { "low ratio stays on the plain table", lowEq (R33::detectorRatio), 6.85408 } } },

        { "OverDrive re-applies the ratio", { { pRatioFeelBtn, 0.0f }, { pRatioSldr, 6.0f }, { pODSldr, 100.0f } }, { { "section 2", section (2, SP::Ratio), 35.888 } } },

        { "OverDrive 0 leaves section 2 at 1:1", { { pRatioSldr, 6.0f }, { pODSldr, 0.0f } }, { { "section 2", section (2, SP::Ratio), 1.0 } } },

        { "attack 7, steps off", { { pStepContBtn, 0.0f }, { pAttackSldr, 7.0f } }, { { "sections", section (2, SP::Attack), 7.0 }, { "low release", lowEq (R33::detectorRelease), 13.70816 }, { "low attack", lowEq (R33::detectorAttack), 7.0 } } },

        { "attack 7, steps on", { { pStepContBtn, 1.0f }, { pAttackSldr, 7.0f } }, { { "sections", section (1, SP::Attack), 6.85408 }, { "low release", lowEq (R33::detectorRelease), 13.70816 }, { "low attack", lowEq (R33::detectorAttack), 6.85408 } } },

        { "attack 2.5, steps on", { { pStepContBtn, 1.0f }, { pAttackSldr, 2.5f } }, { { "sections", section (1, SP::Attack), 2.157377 }, { "low release", lowEq (R33::detectorRelease), 2.157377 }, { "low attack", lowEq (R33::detectorAttack), 2.157377 } } },

        { "step switch re-applies attack and release", { { pStepContBtn, 0.0f }, { pAttackSldr, 2.5f }, { pReleaseSldr, 1000.0f }, { pStepContBtn, 1.0f } }, { { "attack", section (1, SP::Attack), 2.157377 }, { "release", section (2, SP::Release), 929.0826 }, { "low attack", lowEq (R33::detectorAttack), 2.157377 } } },

        { "release 1000, steps off", { { pStepContBtn, 0.0f }, { pReleaseSldr, 1000.0f } }, { { "sections", section (1, SP::Release), 1000.0 } } },

        { "link 100 with steps", { { pLinkStepContBtn, 1.0f }, { pLinkSldr, 100.0f } }, { { "section 1", section (1, SP::Link), 97.0 }, { "section 2", section (2, SP::Link), 97.0 } } },

        { "dynamics is a limiter threshold down to -20 dB", { { pDynamicsSldr, 100.0f } }, { { "section 1", section (1, SP::Dynamics), -20.0 }, { "section 2", section (2, SP::Dynamics), -20.0 } } },

        { "switches and plain values", { { pSCBtn, 1.0f }, { pSoulBtn, 1.0f }, { pSubBtn, 1.0f }, { pLookAheadBtn, 1.0f }, { pScHpfFeelBtn, 0.0f }, { pScHpfFreq, 3.0f }, { pKneeSldr, 2.0f }, { pPSISldr, 4.5f }, { pOSTypeSldr, 1.0f }, { pOSBtn, 1.0f } }, { { "sc", section (1, SP::ScSw), 1.0 }, { "soul", section (2, SP::SoulSw), 1.0 }, { "sub", section (1, SP::SubSw), 1.0 }, { "look-ahead", section (2, SP::LookAhead), 1.0 }, { "feel", section (1, SP::ScHpfFeel), 0.0 }, { "sc/hpf", section (2, SP::ScHpf), 3.0 }, { "knee", section (1, SP::Knee), 2.0 }, { "psi", section (2, SP::Psi), 4.5 }, { "os type", section (1, SP::OsType), 1.0 }, { "os", section (2, SP::OsSw), 1.0 } } },

        { "trims and make-up in dB", { { pTxInSldr, -6.0f }, { pTrimOutSldr, 6.0f }, { pMakeupSldr, -18.0f } }, { { "input trim", [] (PluginProcessor& p) { return PluginProcessorSeam::txInGain (p)->targetGain.load(); }, 0.5011872336 }, { "output trim", [] (PluginProcessor& p) { return PluginProcessorSeam::outGain (p)->targetGain.load(); }, 1.9952623150 }, { "make-up", [] (PluginProcessor& p) { return PluginProcessorSeam::makeupGain (p)->targetGain.load(); }, 0.1258925412 } } },

        { "mix is the dry share", { { pMixSldr, 30.0f } }, { { "wet", wet, 0.7 } } },

        { "limiter settings and clipper knee", { { pBWLimiterThrSldr, -3.5f }, { pBWLimiterRlsSldr, 7.5f }, { pClipperKneeSldr, 2.5f } }, { { "limiter threshold", [] (PluginProcessor& p) { return PluginProcessorSeam::outputLimiter (p)->secondStage.thresholdDb.load(); }, -3.5 }, { "limiter release", [] (PluginProcessor& p) { return PluginProcessorSeam::outputLimiter (p)->secondStage.releaseMs.load(); }, 7.5 }, { "ceiling", [] (PluginProcessor& p) { return PluginProcessorSeam::outputClipper (p)->ceilingDb.load(); }, -3.5 }, { "knee", [] (PluginProcessor& p) { return PluginProcessorSeam::outputClipper (p)->kneeDb.load(); }, 2.5 } } },
    });
}

TEST (Routing, EnableFlagsReachTheSections)
{
    PluginProcessor p;

    for (const auto& [id, member] : { std::pair { pScHpfFreq, &SubProcessor::scHpfEnabled },
                                      std::pair { pLinkSldr, &SubProcessor::linkEnabled },
                                      std::pair { pDynamicsSldr, &SubProcessor::dynamicsEnabled } })
    {
        // Clearing a flag through setParam reaches the member on both sections; switching it back
        // on is checked on the second section.
        p.setParam (id, 0);
        EXPECT_EQ ((p.subProcessor1.*member).load(), 0) << id;
        EXPECT_EQ ((p.subProcessor2.*member).load(), 0) << id;
        p.setParam (id, 1);
        EXPECT_EQ ((p.subProcessor2.*member).load(), 1) << id;
    }
}

TEST (Routing, EnableFlagsOfMixAndBiasReapplyTheirParameter)
{
    PluginProcessor p;
    p.prepareToPlay (44100.0, 512);
    PluginProcessorSeam::parameterChanged (p, pMixSldr, 30.0f);
    PluginProcessorSeam::parameterChanged (p, pBiasSldr, -6.0f);

    // With the mix flag off the wet share is 1.0 whatever the mix setting; turning the flag on
    // re-applies the stored 30, which gives 0.7 again.
    p.setParam (pMixSldr, 0);
    EXPECT_DOUBLE_EQ (PluginProcessorSeam::wetMixProportion (p).load(), 1.0);
    p.setParam (pMixSldr, 1);
    EXPECT_NEAR (PluginProcessorSeam::wetMixProportion (p).load(), 0.7, 1.0e-7);

    PluginProcessorSeam::biasSmoother (p).skip (0);
    p.setParam (pBiasSldr, 0);
    PluginProcessorSeam::biasSmoother (p).setCurrentAndTargetValue (0.0); // what the audio path does while the flag is off
    // Turning the flag on must ask for -6 again even though the smoother was reset to 0 while off;
    // skip(0) before the read lets the smoother take the target that was asked for.
    p.setParam (pBiasSldr, 1);
    PluginProcessorSeam::biasSmoother (p).skip (0);
    EXPECT_DOUBLE_EQ (PluginProcessorSeam::biasSmoother (p).getTargetValue(), -6.0);
}

TEST (Routing, AutomationAfterPreparationAllocatesNothing)
{
    if (! testutil::AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations are not counted under a sanitizer";

    PluginProcessor p;
    p.prepareToPlay (44100.0, 512);

    // Two rounds over every parameter with values across its range, so every
    // switch and every re-application chain runs both ways.
    std::vector<std::pair<juce::String, float>> changes;

    // The list is built before the counter starts, so its own growth is not counted; the four
    // normalised points per parameter, converted to plain values, turn every switch both on and
    // off.
    for (const auto& id : PluginProcessorSeam::parameterIds (p))
        if (auto* parameter = p.apvts.getParameter (id))
            for (const float normalised : { 1.0f, 0.37f, 0.0f, 0.81f })
                changes.emplace_back (id, parameter->convertFrom0to1 (normalised));

    // Counts allocations from here on, and the routing loop below must make none.
    testutil::AllocationCounter counter;

    for (const auto& [id, value] : changes)
        PluginProcessorSeam::parameterChanged (p, id, value);

    EXPECT_EQ (counter.count(), 0);
}
