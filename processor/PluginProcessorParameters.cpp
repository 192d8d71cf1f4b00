/*
 * Builds the list of parameters the host sees. createParameterLayout hands each parameter to
 * addToTree, which records its identifier, chooses text conversions, keeps typed text from setting
 * a non-finite value, and creates a float parameter whose default is its mirror's current value.
 * The recorded identifiers are the ones prepareToPlay later replays through parameterChanged, in
 * this same order. Bypass is the one bool parameter and is added directly. The gain-reduction
 * meter exists only under the AAX wrapper.
 */
#include "processor/PluginProcessor.h"
#include "processor/ParameterText.h"

#include <cmath>

using namespace ParameterText;

// Each call appends the identifier to parameterIds and one parameter to the layout, so both stay
// in the same order. A null converter falls back to general for display and parse for text entry.
void PluginProcessor::addToTree (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                                 const juce::String& identifier,
                                 const juce::String& name,
                                 juce::Atomic<float>& mirror,
                                 float minimum, float maximum, float interval, float skew,
                                 std::function<juce::String (float, int)> valueToText,
                                 std::function<float (const juce::String&)> textToValue)
{
    parameterIds.add (identifier);

    if (valueToText == nullptr)
        valueToText = [] (float value, int) { return general (value); };

    if (textToValue == nullptr)
        textToValue = [] (const juce::String& text) { return parse (text); };

    // "inf" or "nan" typed into a host's field would otherwise become the
    // parameter's value (or pick a table entry by accident); such a text
    // leaves the parameter where it is.
    auto finiteTextToValue = [this, identifier, convert = std::move (textToValue)] (const juce::String& text) {
        // The raw text is checked with parse before the converter runs. That way a converter that
        // maps text onto a table or an index cannot turn "inf" into a finite choice.
        if (std::isfinite (parse (text)))
        {
            const auto value = convert (text);

            if (std::isfinite (value))
                return value;
        }

        // The fallback is the parameter's current plain value, so a rejected text leaves it
        // unchanged. The result is 0 only when the tree has no such identifier.
        if (auto* current = apvts.getRawParameterValue (identifier))
            return current->load();

        return 0.0f;
    };

    auto attributes = juce::AudioParameterFloatAttributes()
                          .withLabel ({})
                          .withStringFromValueFunction (std::move (valueToText))
                          .withValueFromStringFunction (std::move (finiteTextToValue));

    // The meter is kept out of automation and marked as meta, and the host is told it shows gain
    // reduction.
    if (identifier == pGRMeter)
        attributes = attributes.withCategory (juce::AudioProcessorParameter::compressorLimiterGainReductionMeter)
                         .withAutomatable (false)
                         .withMeta (true);
    else
        attributes = attributes.withCategory (juce::AudioProcessorParameter::genericParameter);

    // The default is read from the mirror at this point, so every mirror must already hold its
    // start value before the layout is built.
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { identifier, 1 },
                                                             juce::translate (name),
                                                             juce::NormalisableRange<float> (minimum, maximum, interval, skew),
                                                             mirror.get(),
                                                             attributes));
}

// The ranges are in plain units, with interval and skew as in juce::NormalisableRange. For
// example, Release runs from 1.5 to 2500 ms in steps of 0.1, and its skew of 0.25 gives most of
// the travel to the short times.
juce::AudioProcessorValueTreeState::ParameterLayout PluginProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Builds a formatter with one decimal place, bound to the given unit text.
    const auto oneDecimal = [] (const juce::String& suffix) {
        return [suffix] (float value, int) { return decimals (value, 1, suffix); };
    };
    const auto decibels = [] (float value, int) { return truncatedDecibels (value); };
    const auto onOff = [] (float value, int) { return onOffText (value); };
    const auto negative = [] (const juce::String& text) { return negativeParse (text); };

    // InfoDump is a 0/1 float with step 1, and route has no handler for it.
    addToTree (layout, pInfoDump, "InfoDump", infoDumpMirror, 0, 1, 1, 1);

    // Bypass goes into parameterIds as well, so the prepare replay covers it too. Its default is
    // on whenever the mirror holds anything other than 0.
    parameterIds.add (pBypassBtn);
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { pBypassBtn, 1 },
                                                            juce::translate ("Bypass"),
                                                            bypassMirror.get() != 0.0f));

    addToTree (layout, pPhaseBtn, "Phase Flip", phaseMirror, 0, 1, 1, 1);
    addToTree (layout, pOSBtn, "OS SW", osMirror, 0, 1, 1, 1);
    addToTree (layout, pOSTypeSldr, "OS Type", osTypeMirror, 0, 1, 1, 1);
    addToTree (layout, pSCBtn, "SC SW", scMirror, 0, 1, 1, 1);
    addToTree (layout, pLookAheadBtn, "LookAhead SW", lookAheadMirror, 0, 1, 1, 1);
    addToTree (layout, pRatioFeelBtn, "RatioFeel", ratioFeelMirror, 0, 1, 1, 1);
    addToTree (layout, pScHpfFeelBtn, "ScHpfFeel", scHpfFeelMirror, 0, 1, 1, 1);
    // A skew of 0.6 puts more of the control's travel at low drive amounts.
    addToTree (layout, pODSldr, "OverDrive", overDriveMirror, 0, 100, 0.01f, 0.6f, oneDecimal (" %"));
    // Threshold and Limiter Threshold read typed text with negativeParse. Both ranges end at 0 dB.
    addToTree (layout, pThresholdSldr, "Threshold", thresholdMirror, -50, 0, 0.01f, 1, decibels, negative);
    addToTree (layout, pAttackSldr, "Attack", attackMirror, 1.5f, 135, 0.1f, 0.5f, oneDecimal (" ms"));
    addToTree (layout, pReleaseSldr, "Release", releaseMirror, 1.5f, 2500, 0.1f, 0.25f, oneDecimal (" ms"));
    // Knee, Ratio, Sc/HPF and Hammer are integer indices (for example 0 to 6 for Ratio), displayed
    // through their own text functions.
    addToTree (layout, pKneeSldr, "Knee", kneeMirror, 0, 4, 1, 1, [] (float value, int) { return kneeText (value); });
    addToTree (layout, pRatioSldr, "Ratio", ratioMirror, 0, 6, 1, 1, [] (float value, int) { return ratioText (value); });
    addToTree (layout, pDynamicsSldr, "Dynamics", dynamicsMirror, 0, 100, 0.1f, 1, oneDecimal (" %"));
    addToTree (layout, pTxInSldr, "TX IN", txInMirror, -9, 9, 0.01f, 1, decibels);
    addToTree (layout, pTrimOutSldr, "Out", trimOutMirror, -18, 18, 0.01f, 1, decibels);
    addToTree (layout, pBiasSldr, "Bias", biasMirror, -18, 18, 0.01f, 1, decibels);
    addToTree (layout, pMixSldr, "Mix", mixMirror, 0, 100, 0.1f, 1, oneDecimal (" %D"));
    addToTree (layout, pMakeupSldr, "Makeup", makeupMirror, -18, 18, 0.01f, 1, decibels);
    addToTree (
        layout, pScHpfFreq, "Sc/HPF", scHpfMirror, 0, 9, 1, 1,
        [] (float value, int) { return sideChainFilterText (value); },
        [] (const juce::String& text) { return sideChainFilterParse (text); });
    addToTree (layout, pPSISldr, "PSI", psiMirror, 0, 10, 0.1f, 1, oneDecimal ({}));

    // The link texts follow "link Step SW" as it is when the host asks, so the
    // lane reads right without rebuilding the parameter.
    addToTree (
        layout, pLinkSldr, "link", linkMirror, 0, 100, 1, 1,
        [this] (float value, int) { return linkText (value, linkStepMirror.get() != 0.0f); },
        [this] (const juce::String& text) { return linkParse (text, linkStepMirror.get() != 0.0f); });

    // The link step switch that the link texts above read live.
    addToTree (layout, pLinkStepContBtn, "link Step SW", linkStepMirror, 0, 1, 1, 1);
    addToTree (layout, pSoulBtn, "Soul", soulMirror, 0, 1, 1, 1);
    // The limiter mode has three steps (0 to 2), shown with the on/off texts.
    addToTree (layout, pBWLimiterModeSldr, "Lmt ModeSW.", limiterModeMirror, 0, 2, 1, 1, onOff);
    addToTree (layout, pBWLimiterThrSldr, "Limiter Threshold", limiterThrMirror, -18, 0, 0.1f, 1, oneDecimal ({}), negative);
    addToTree (layout, pBWLimiterRlsSldr, "Limiter Rls", limiterRlsMirror, 3, 10, 0.1f, 1, oneDecimal ({}));
    addToTree (layout, pHWBtn, "Hiss SW", hissMirror, 0, 1, 1, 1, onOff);
    addToTree (layout, pHammerSldr, "Hammer", hammerMirror, 0, 2, 1, 1, [] (float value, int) { return hammerText (value); });
    addToTree (layout, pStepContBtn, "Rl&Atk Step SW", stepContMirror, 0, 1, 1, 1, onOff);
    addToTree (layout, pSubBtn, "Sub SW", subMirror, 0, 1, 1, 1, onOff);
    addToTree (layout, pClipperKneeSldr, "CLP Knee", clipperKneeMirror, 0, 5, 0.1f, 1, oneDecimal ({}));

    // Stored here so prepareToPlay can check the same wrapper name when it starts the AAX timer.
    wrapperTypeName = juce::AudioProcessor::getWrapperTypeDescription (wrapperType);

    // Only here does pGRMeter enter parameterIds. Outside AAX, the replay and addToTree's meter
    // branch never see it.
    if (wrapperTypeName.equalsIgnoreCase ("AAX"))
        addToTree (layout, pGRMeter, "GR", grMirror, 0, 1, 0.001f, 1);

    return layout;
}
