/*
 * Checks how parameters turn plain values into host text, and typed text back into values, always
 * through the parameter objects a host would use. textOf and valueFromText convert between plain
 * and 0-to-1 values on either side of getText and getValueForText, and tables of cases drive them
 * per parameter. The link control is tested against its step switch, which is read at the moment
 * the text is asked for, and against the applied value that parameterChanged leaves in the link
 * mirror. Direct checks cover ParameterText::truncatedDecibels and the sizes and fixed entries of
 * the Globals step tables.
 */
#include <gtest/gtest.h>

#include "presets/PresetFormat.h"
#include "processor/Globals.h"
#include "processor/ParameterText.h"
#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorSeam.h"

namespace
{
    // Looks a parameter up by id; a missing id is reported as a non-fatal failure that names the
    // id.
    juce::RangedAudioParameter& parameter (PluginProcessor& processor, const juce::String& id)
    {
        auto* p = processor.apvts.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    // What a host shows for a plain value, through the parameter itself.
    juce::String textOf (PluginProcessor& processor, const juce::String& id, float value)
    {
        auto& p = parameter (processor, id);
        // getText takes a 0-to-1 value, so the plain value is normalised first through the
        // parameter's own range.
        return p.getText (p.convertTo0to1 (value), 0);
    }

    // The plain value a host gets for a typed text.
    float valueFromText (PluginProcessor& processor, const juce::String& id, const juce::String& text)
    {
        auto& p = parameter (processor, id);
        // getValueForText answers in 0 to 1; converting back gives the plain value the host would
        // apply.
        return p.convertFrom0to1 (p.getValueForText (text));
    }

    // One expected display: a plain value and the text a host must show for it. The id refers to
    // the parameter's id string rather than a copy.
    struct TextCase
    {
        const juce::String& id;
        float value;
        const char* text;
    };

    // One typed entry: the text a user enters and the plain value it must turn into.
    struct ParseCase
    {
        const juce::String& id;
        const char* text;
        float value;
    };
}

TEST (ParameterText, SteppedAndSwitchedControlsShowTheirLabels)
{
    // Stepped controls show a label by position rather than a number: Ratio position 2 reads 4:1,
    // Sc/HPF position 9 reads 350 Hz, and Lmt ModeSW. reads ON at both 1 and 2.
    const TextCase cases[] {
        { pRatioSldr, 0, "1.5:1" },
        { pRatioSldr, 1, "2.5:1" },
        { pRatioSldr, 2, "4:1" },
        { pRatioSldr, 3, "7:1" },
        { pRatioSldr, 4, "10:1" },
        { pRatioSldr, 5, "20:1" },
        { pRatioSldr, 6, "40:1" },
        { pKneeSldr, 0, "0 dB" },
        { pKneeSldr, 1, "1.1 dB" },
        { pKneeSldr, 2, "3 dB" },
        { pKneeSldr, 3, "5 dB" },
        { pKneeSldr, 4, "7 dB" },
        { pScHpfFreq, 0, "OFF" },
        { pScHpfFreq, 1, "10 Hz" },
        { pScHpfFreq, 2, "20 Hz" },
        { pScHpfFreq, 9, "350 Hz" },
        { pBWLimiterModeSldr, 0, "OFF" },
        { pBWLimiterModeSldr, 1, "ON" },
        { pBWLimiterModeSldr, 2, "ON" },
        { pHammerSldr, 0, " Hammer OFF" },
        { pHammerSldr, 1, "Hammer :1" },
        { pHammerSldr, 2, "Hammer :2" },
        { pHWBtn, 0, "OFF" },
        { pSubBtn, 1, "ON" },
        { pThresholdSldr, -50, "-50.00 dB" },
        { pThresholdSldr, -3.25f, "-3.25 dB" },
        { pODSldr, 100, "100.0 %" },
        { pMixSldr, 30, "30.0 %D" },
        { pReleaseSldr, 2500, "2500.0 ms" },
        { pBWLimiterThrSldr, -18, "-18.0" },
        { pPSISldr, 2.5f, "2.5" },
        { pPhaseBtn, 1, "1" },
    };

    PluginProcessor processor;

    for (const auto& c : cases)
        EXPECT_EQ (textOf (processor, c.id, c.value), c.text) << c.id << " at " << c.value;
}

TEST (ParameterText, DecibelTextsAreCutTowardZeroBeforeRounding)
{
    // Cut to three decimals first: 1.0051 becomes 1.005, which as a float lies
    // just below the half and shows as 1.00, where plain rounding gives 1.01.
    EXPECT_EQ (ParameterText::truncatedDecibels (1.0051f), "1.00 dB");
    // The cut works on the magnitude, so a negative value comes out the same way as its positive.
    EXPECT_EQ (ParameterText::truncatedDecibels (-1.0051f), "-1.00 dB");
    // 17.999 already has three decimals and is kept as it is by the cut; only the rounding then
    // carries it up to 18.00.
    EXPECT_EQ (ParameterText::truncatedDecibels (17.999f), "18.00 dB");
}

TEST (ParameterText, TypedTextsTurnIntoValues)
{
    // Threshold and the limiter threshold read a bare positive number as its negative, so 10 gives
    // -10 and 3 gives -3, and text without a number gives 0. Stepped controls snap to the step
    // whose label is nearest, so numbers outside the labels land on the end steps, as -40 and 1000
    // do.
    const ParseCase cases[] {
        { pThresholdSldr, "10", -10 },
        { pThresholdSldr, "-10", -10 },
        { pThresholdSldr, "-12.5 dB", -12.5f },
        { pThresholdSldr, "loud", 0 },
        { pBWLimiterThrSldr, "3", -3 },
        { pBWLimiterThrSldr, "-3", -3 },
        // Nearest label wins; of two equally near labels the first.
        { pScHpfFreq, "25", 2 },
        { pScHpfFreq, "OFF", 0 },
        { pScHpfFreq, "350 Hz", 9 },
        { pScHpfFreq, "64", 5 },
        { pScHpfFreq, "1000", 9 },
        { pScHpfFreq, "-40", 0 },
        // However far above the table, a finite frequency is nearest the top.
        { pScHpfFreq, "100348", 9 },
        { pScHpfFreq, "100349", 9 },
        { pScHpfFreq, "2e9 Hz", 9 },
        { pAttackSldr, "20 ms", 20 },
        { pODSldr, "50", 50 },
        { pHammerSldr, "2", 2 },
    };

    PluginProcessor processor;

    for (const auto& c : cases)
        EXPECT_NEAR (valueFromText (processor, c.id, c.text), c.value, 1.0e-4f) << c.id << " from \"" << c.text << "\"";
}

TEST (ParameterText, LinkFollowsItsStepSwitchAtTheMomentItIsAsked)
{
    PluginProcessor processor;
    // The link step switch starts on (its table default is 1), so the stepped display applies
    // first.
    ASSERT_NE (PluginProcessorSeam::linkStepMirror (processor).get(), 0.0f);

    // In stepped mode a value shows the label of the step it applies: 10 still shows OFF, 29
    // already shows 40, and 71 stays at 60.
    const std::pair<float, const char*> stepped[] { { 0, "OFF" }, { 10, "OFF" }, { 29, "40" }, { 50, "60" }, { 71, "60" }, { 90, "100" }, { 100, "100" } };
    for (const auto& [value, text] : stepped)
        EXPECT_EQ (textOf (processor, pLinkSldr, value), text) << value;

    // Typed text snaps the same way: 55 gives 60, 10 gives 0 and 99.9 gives 100.
    EXPECT_FLOAT_EQ (valueFromText (processor, pLinkSldr, "55"), 60.0f);
    EXPECT_FLOAT_EQ (valueFromText (processor, pLinkSldr, "10"), 0.0f);
    EXPECT_FLOAT_EQ (valueFromText (processor, pLinkSldr, "99.9"), 100.0f);

    // Negative zero compares equal to zero, so this turns stepping off. The text then shows the
    // plain value, and typing 55 keeps 55.
    PluginProcessorSeam::linkStepMirror (processor) = -0.0f;

    EXPECT_EQ (textOf (processor, pLinkSldr, 0), "0");
    EXPECT_EQ (textOf (processor, pLinkSldr, 55), "55");
    EXPECT_FLOAT_EQ (valueFromText (processor, pLinkSldr, "55"), 55.0f);
}

TEST (ParameterText, SteppedLinkNamesTheStepItApplies)
{
    PluginProcessor processor;
    ASSERT_NE (PluginProcessorSeam::linkStepMirror (processor).get(), 0.0f);

    // For each whole value, parameterChanged leaves an entry of linksArray in the link mirror. The
    // entry at the same index in linkLabelArray must be the text shown, and a label of 0 is shown
    // as OFF.
    for (int value = 0; value <= 100; ++value)
    {
        PluginProcessorSeam::parameterChanged (processor, pLinkSldr, (float) value);
        const auto applied = PluginProcessorSeam::linkMirror (processor).get();
        const auto step = Globals::linksArray.indexOf (applied);
        ASSERT_GE (step, 0) << value;

        const auto label = Globals::linkLabelArray[step];
        const auto text = textOf (processor, pLinkSldr, (float) value);
        EXPECT_EQ (text, label == 0.0f ? juce::String ("OFF") : juce::String (label)) << value;

        // Typed back, the text gives the step it names.
        PluginProcessorSeam::parameterChanged (processor, pLinkSldr, valueFromText (processor, pLinkSldr, text));
        // A round trip through the text must land on the same step, so the text never names a step
        // other than the one applied.
        EXPECT_EQ (PluginProcessorSeam::linkMirror (processor).get(), applied) << value << " shown as " << text;
    }
}

TEST (ParameterText, NonFiniteTextLeavesTheParameterWhereItIs)
{
    PluginProcessor processor;

    // The cases cover a plain dB range, a stepped control, the link and the skewed OverDrive, each
    // set between its ends.
    const std::pair<const juce::String&, float> settings[] { { pThresholdSldr, -20.0f }, { pScHpfFreq, 4.0f }, { pLinkSldr, 60.0f }, { pODSldr, 25.0f } };

    for (const auto& [id, value] : settings)
    {
        auto& p = parameter (processor, id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));

        // 1e999 overflows a float to infinity, so all four texts are non-finite. Each must give
        // back the current value, within 1e-3 to allow for the normalised round trip.
        for (const auto* text : { "inf", "-inf", "nan", "1e999" })
            EXPECT_NEAR (valueFromText (processor, id, text), value, 1.0e-3f) << id << " from \"" << text << "\"";
    }
}

TEST (SharedTables, StepTablesLineUpWithTheirControls)
{
    // The count of characters to drop must equal the length of PresetExtention, and both are 10.
    EXPECT_EQ (Globals::NumOfCharsToDrop, 10);
    EXPECT_EQ (Globals::NumOfCharsToDrop, Globals::PresetExtention.length());

    // Every position a stepped control can take has an entry in each of its tables.
    EXPECT_EQ (Globals::ratioLabelPointsArray.size(), 7);
    EXPECT_EQ (Globals::ratioPointsArray.size(), 7);
    EXPECT_EQ (Globals::ratioFeelPointsArray.size(), 7);
    EXPECT_EQ (Globals::kneeLabelArray.size(), 5);
    EXPECT_EQ (Globals::kneePointsArray.size(), 5);
    // Ten side-chain filter entries match the 0-to-9 range of Sc/HPF, just as seven ratio entries
    // match Ratio's 0 to 6 and five knee entries match Knee's 0 to 4.
    EXPECT_EQ (Globals::sideChainHpfLabelPointsArray.size(), 10);
    EXPECT_EQ (Globals::sideChainHpfPointsArray.size(), 10);
    EXPECT_EQ (Globals::sideChainHpfFeelPointsArray.size(), 10);
    EXPECT_EQ (Globals::linkLabelArray.size(), Globals::linksArray.size());

    // The top entries agree with the texts 40:1, 7 dB and 350 Hz.
    EXPECT_EQ (Globals::ratioLabelPointsArray[6], "40");
    EXPECT_EQ (Globals::kneeLabelArray[4], 7.0f);
    EXPECT_EQ (Globals::sideChainHpfLabelPointsArray[9], 350);

    // Step 0 of the side-chain filter and of the knee means "off".
    EXPECT_EQ (Globals::sideChainHpfPointsArray[0], 0.0f);
    EXPECT_EQ (Globals::sideChainHpfFeelPointsArray[0], 0.0f);
    EXPECT_EQ (Globals::sideChainHpfLabelPointsArray[0], 0);
    EXPECT_EQ (Globals::kneePointsArray[0], 0.0f);
    EXPECT_EQ (Globals::kneeLabelArray[0], 0.0f);

    // The attack and release tables agree up to the 14th step only.
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ (Globals::attackPointsArray[i], Globals::releasePointsArray[i]) << i;

    // From step 14 on, the two tables differ only in later decimals, for example 83.774 against
    // 83.7753.
    EXPECT_EQ (Globals::attackPointsArray[14], 83.774f);
    EXPECT_EQ (Globals::releasePointsArray[14], 83.7753f);
    EXPECT_EQ (Globals::attackPointsArray[15], 135.55f);
    EXPECT_EQ (Globals::releasePointsArray[15], 135.5513f);
}
