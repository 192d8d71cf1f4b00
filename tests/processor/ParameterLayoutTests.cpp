/*
 * Pins down the parameter layout PluginProcessor offers a host. A table lists each parameter's id,
 * name, plain range, interval, skew, default and default text in host order. The first test walks
 * getParameters() in step with that table and checks that PluginProcessorSeam reports the same id
 * order. A second test reads the processor's mirrors straight after construction, before
 * prepareToPlay. The last test builds processors under each wrapper type through makeProcessorFor
 * and expects the gain-reduction parameter to appear only under AAX, and only as the last
 * parameter.
 */
#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorSeam.h"
#include "support/ScopedWrapperType.h"

namespace
{
    // One row of the expected layout. The minimum, maximum, interval and skew are compared with
    // the parameter's NormalisableRange, defaultValue is a plain value rather than a 0-to-1 one,
    // and defaultText is what the host shows at that default.
    struct ExpectedParameter
    {
        // Held by reference, so each row reads the id string it names rather than a copy, and that
        // string must outlive the table.
        const juce::String& id;
        const char* name;
        // An interval of 1 over 0 to 6, as for Ratio, gives seven positions, 0 to 6. The Ratio
        // default of 2 is the third position, whose text is 4:1.
        float minimum, maximum, interval, skew, defaultValue;
        const char* defaultText;
    };

    // The host-visible parameter set, in host order. Hosts store these
    // identifiers, ranges and defaults in their projects.
    const ExpectedParameter expectedParameters[] {
        // clang-format off
        { pInfoDump,          "InfoDump",          0.0f,  1.0f,    1.0f,   1.0f,  0.0f,   "0" },
        { pBypassBtn,         "Bypass",            0.0f,  1.0f,    1.0f,   1.0f,  0.0f,   "Off" },
        { pPhaseBtn,          "Phase Flip",        0.0f,  1.0f,    1.0f,   1.0f,  0.0f,   "0" },
        { pOSBtn,             "OS SW",             0.0f,  1.0f,    1.0f,   1.0f,  0.0f,   "0" },
        { pOSTypeSldr,        "OS Type",           0.0f,  1.0f,    1.0f,   1.0f,  0.0f,   "0" },
        { pSCBtn,             "SC SW",             0.0f,  1.0f,    1.0f,   1.0f,  0.0f,   "0" },
        { pLookAheadBtn,      "LookAhead SW",      0.0f,  1.0f,    1.0f,   1.0f,  0.0f,   "0" },
        { pRatioFeelBtn,      "RatioFeel",         0.0f,  1.0f,    1.0f,   1.0f,  1.0f,   "1" },
        { pScHpfFeelBtn,      "ScHpfFeel",         0.0f,  1.0f,    1.0f,   1.0f,  1.0f,   "1" },
        { pODSldr,            "OverDrive",         0.0f,  100.0f,  0.01f,  0.6f,  0.0f,   "0.0 %" },
        { pThresholdSldr,     "Threshold",        -50.0f, 0.0f,    0.01f,  1.0f, -10.0f,  "-10.00 dB" },
        { pAttackSldr,        "Attack",            1.5f,  135.0f,  0.1f,   0.5f,  7.0f,   "7.0 ms" },
        { pReleaseSldr,       "Release",           1.5f,  2500.0f, 0.1f,   0.25f, 13.0f,  "13.0 ms" },
        { pKneeSldr,          "Knee",              0.0f,  4.0f,    1.0f,   1.0f,  0.0f,   "0 dB" },
        { pRatioSldr,         "Ratio",             0.0f,  6.0f,    1.0f,   1.0f,  2.0f,   "4:1" },
        { pDynamicsSldr,      "Dynamics",          0.0f,  100.0f,  0.1f,   1.0f,  0.0f,   "0.0 %" },
        { pTxInSldr,          "TX IN",            -9.0f,  9.0f,    0.01f,  1.0f,  0.0f,   "0.00 dB" },
        { pTrimOutSldr,       "Out",              -18.0f, 18.0f,   0.01f,  1.0f,  0.0f,   "0.00 dB" },
        { pBiasSldr,          "Bias",             -18.0f, 18.0f,   0.01f,  1.0f,  0.0f,   "0.00 dB" },
        { pMixSldr,           "Mix",               0.0f,  100.0f,  0.1f,   1.0f,  0.0f,   "0.0 %D" },
        { pMakeupSldr,        "Makeup",           -18.0f, 18.0f,   0.01f,  1.0f,  0.0f,   "0.00 dB" },
        { pScHpfFreq,         "Sc/HPF",            0.0f,  9.0f,    1.0f,   1.0f,  0.0f,   "OFF" },
        { pPSISldr,           "PSI",               0.0f,  10.0f,   0.1f,   1.0f,  0.0f,   "0.0" },
        { pLinkSldr,          "link",              0.0f,  100.0f,  1.0f,   1.0f,  100.0f, "100" },
        { pLinkStepContBtn,   "link Step SW",      0.0f,  1.0f,    1.0f,   1.0f,  1.0f,   "1" },
        { pSoulBtn,           "Soul",              0.0f,  1.0f,    1.0f,   1.0f,  0.0f,   "0" },
        { pBWLimiterModeSldr, "Lmt ModeSW.",       0.0f,  2.0f,    1.0f,   1.0f,  1.0f,   "ON" },
        { pBWLimiterThrSldr,  "Limiter Threshold", -18.0f, 0.0f,   0.1f,   1.0f, -1.0f,   "-1.0" },
        { pBWLimiterRlsSldr,  "Limiter Rls",       3.0f,  10.0f,   0.1f,   1.0f,  4.0f,   "4.0" },
        { pHWBtn,             "Hiss SW",           0.0f,  1.0f,    1.0f,   1.0f,  1.0f,   "ON" },
        { pHammerSldr,        "Hammer",            0.0f,  2.0f,    1.0f,   1.0f,  0.0f,   " Hammer OFF" },
        { pStepContBtn,       "Rl&Atk Step SW",    0.0f,  1.0f,    1.0f,   1.0f,  1.0f,   "ON" },
        { pSubBtn,            "Sub SW",            0.0f,  1.0f,    1.0f,   1.0f,  0.0f,   "OFF" },
        { pClipperKneeSldr,   "CLP Knee",          0.0f,  5.0f,    0.1f,   1.0f,  0.0f,   "0.0" },
        // clang-format on
    };

    // Builds the processor while the ScopedWrapperType object is alive, so the wrapper type is in
    // force during construction. The scope ends on return, after the processor exists, and the
    // last test expects the processor to report that type afterwards.
    std::unique_ptr<PluginProcessor> makeProcessorFor (juce::AudioProcessor::WrapperType type)
    {
        ScopedWrapperType scope (type);
        return std::make_unique<PluginProcessor>();
    }
}

TEST (ParameterLayout, OffersEveryParameterInHostOrderWithItsRangeDefaultAndText)
{
    PluginProcessor processor;
    const auto& parameters = processor.getParameters();
    // Fatal on a mismatch, so the loop below, which indexes the table by parameter position, never
    // reads past the table's end.
    ASSERT_EQ (parameters.size(), (int) std::size (expectedParameters));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        SCOPED_TRACE (expected.name);

        // Every host-visible parameter must be a ranged parameter so that its range and its plain
        // conversions can be read.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getParameterID(), expected.id);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        // A limit of 100 characters keeps even the longest names whole, so the full name is
        // compared.
        EXPECT_EQ (parameter->getName (100), expected.name);
        // No unit label is set: units such as dB, ms and % appear in the value text instead, as
        // the default texts show.
        EXPECT_EQ (parameter->getLabel(), juce::String());
        EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());

        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, expected.minimum);
        EXPECT_FLOAT_EQ (range.end, expected.maximum);
        EXPECT_FLOAT_EQ (range.interval, expected.interval);
        EXPECT_FLOAT_EQ (range.skew, expected.skew);
        EXPECT_FALSE (range.symmetricSkew);

        // The default is stored as a 0-to-1 value; converting it back gives the plain value, and
        // 1e-4 absorbs the float error of that round trip. The next line checks that a fresh
        // processor also sits at that default.
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getDefaultValue()), expected.defaultValue, 1.0e-4f);
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValue()), expected.defaultValue, 1.0e-4f);
        EXPECT_EQ (parameter->getCurrentValueAsText(), expected.defaultText);

        // The seam's id list must follow host order, position for position.
        EXPECT_EQ (PluginProcessorSeam::parameterIds (processor)[i], expected.id);
    }

    EXPECT_EQ (PluginProcessorSeam::parameterIds (processor).size(), parameters.size());
    // Of all the parameters, only Bypass must also be an AudioParameterBool.
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (processor.apvts.getParameter (pBypassBtn)), nullptr);
}

// The expected values match the table defaults of Lmt ModeSW., link, Threshold and Ratio (1, 100,
// -10 and 2), and the gain-reduction mirror starts at 0.
TEST (ParameterLayout, MirrorsHoldTheDefaultsBeforeAnyPreparation)
{
    PluginProcessor processor;

    EXPECT_EQ (PluginProcessorSeam::limiterModeMirror (processor).get(), 1.0f);
    EXPECT_EQ (PluginProcessorSeam::linkMirror (processor).get(), 100.0f);
    EXPECT_EQ (PluginProcessorSeam::thresholdMirror (processor).get(), -10.0f);
    EXPECT_EQ (PluginProcessorSeam::ratioMirror (processor).get(), 2.0f);
    EXPECT_EQ (PluginProcessorSeam::grMirror (processor).get(), 0.0f);
}

TEST (ParameterLayout, GainReductionValueExistsOnlyUnderTheAAXWrapper)
{
    using WT = juce::AudioProcessor::WrapperType;

    // Each of these wrapper types must give the 34-parameter layout with no trace of the GR id,
    // whether in the parameter list, the seam's ids or the saved state XML.
    for (const auto type : { WT::wrapperType_AudioUnit, WT::wrapperType_VST3, WT::wrapperType_LV2,
                             WT::wrapperType_Standalone, WT::wrapperType_Undefined })
    {
        const auto processor = makeProcessorFor (type);
        SCOPED_TRACE (PluginProcessorSeam::wrapperTypeName (*processor));

        // Confirms that the scope took effect, so the checks below really concern that wrapper
        // type.
        EXPECT_EQ (PluginProcessorSeam::wrapperTypeName (*processor), juce::AudioProcessor::getWrapperTypeDescription (type));
        EXPECT_EQ (processor->getParameters().size(), 34);
        EXPECT_EQ (processor->apvts.getParameter (pGRMeter), nullptr);
        EXPECT_FALSE (PluginProcessorSeam::parameterIds (*processor).contains (pGRMeter));
        EXPECT_FALSE (processor->apvts.copyState().toXmlString().contains (pGRMeter));
    }

    // Under AAX the gain-reduction parameter is added as the 35th parameter and the last, so it
    // sits at index 34 of the seam's list.
    const auto aax = makeProcessorFor (WT::wrapperType_AAX);
    EXPECT_EQ (PluginProcessorSeam::wrapperTypeName (*aax), "AAX");
    ASSERT_EQ (aax->getParameters().size(), 35);

    auto* gr = dynamic_cast<juce::AudioParameterFloat*> (aax->getParameters().getLast());
    ASSERT_NE (gr, nullptr);
    EXPECT_EQ (gr->getParameterID(), pGRMeter);
    EXPECT_EQ (gr->getName (100), "GR");
    // It is a non-automatable meta parameter in the gain-reduction meter category, with a step of
    // 0.001 and the text 0 at rest.
    EXPECT_EQ (gr->getCategory(), juce::AudioProcessorParameter::compressorLimiterGainReductionMeter);
    EXPECT_FALSE (gr->isAutomatable());
    EXPECT_TRUE (gr->isMetaParameter());
    EXPECT_FLOAT_EQ (gr->getNormalisableRange().interval, 0.001f);
    EXPECT_EQ (gr->getCurrentValueAsText(), "0");
    EXPECT_EQ (PluginProcessorSeam::parameterIds (*aax).size(), 35);
    EXPECT_EQ (PluginProcessorSeam::parameterIds (*aax)[34], pGRMeter);
}
