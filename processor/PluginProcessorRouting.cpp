#include "processor/PluginProcessor.h"

#include <cmath>

namespace
{
    bool isOn (const juce::Atomic<float>& mirror) noexcept
    {
        return mirror.get() != 0.0f;
    }

    void store (juce::Atomic<float>& mirror, float value) noexcept
    {
        mirror.exchange (value);
    }
}

void PluginProcessor::startTimer (int timerID, int intervalMilliseconds) noexcept
{
    juce::MultiTimer::startTimer (timerID, intervalMilliseconds);

    if (timerID == 0)
        modifiedWatchRunning.store (true);
}

void PluginProcessor::stopTimer (int timerID) noexcept
{
    if (timerID == 0)
        modifiedWatchRunning.store (false);

    juce::MultiTimer::stopTimer (timerID);
}

void PluginProcessor::parameterChanged (const juce::String& id, float v)
{
    // Hosts may hand over anything; a value that is not a number changes nothing.
    if (! std::isfinite (v))
        return;

    // The gain-reduction readout moves by itself: it is no edit of the preset.
    if (modifiedWatchRunning.load() && ! replayingParameters.load() && id != pGRMeter)
        redDotPending.store (true);

    if (id == pBypassBtn)          { store (bypassMirror, v); return; }
    if (id == pPhaseBtn)           { store (phaseMirror, v); return; }
    if (id == pOSBtn)              { store (osMirror, v); applyOversampling (v); updateLatency(); return; }
    if (id == pOSTypeSldr)         { store (osTypeMirror, v); toSections (SubProcessor::OsType, v); updateLatency(); return; }
    if (id == pRatioFeelBtn)       { store (ratioFeelMirror, v); toSections (SubProcessor::RatioFeel, v); reapply (pRatioSldr, ratioMirror); return; }
    if (id == pScHpfFeelBtn)       { store (scHpfFeelMirror, v); toSections (SubProcessor::ScHpfFeel, v); return; }
    if (id == pODSldr)             { store (overDriveMirror, v); reapply (pRatioSldr, ratioMirror); reapply (pOSBtn, osMirror); return; }
    if (id == pAttackSldr)         { store (attackMirror, v); applyAttack (v); return; }
    if (id == pThresholdSldr)      { store (thresholdMirror, v); toSections (SubProcessor::Threshold, v); applyThreshold (v); return; }
    if (id == pRatioSldr)          { store (ratioMirror, v); applyRatio (v); return; }
    if (id == pReleaseSldr)        { store (releaseMirror, v); applyRelease (v); return; }
    if (id == pKneeSldr)           { store (kneeMirror, v); toSections (SubProcessor::Knee, v); return; }
    if (id == pTxInSldr)           { store (txInMirror, v); txInGain->targetGain.store ((double) juce::Decibels::decibelsToGain (v)); return; }
    if (id == pTrimOutSldr)        { store (trimOutMirror, v); outGain->targetGain.store ((double) juce::Decibels::decibelsToGain (v)); return; }
    if (id == pBiasSldr)           { store (biasMirror, v); applyBias(); return; }
    if (id == pMixSldr)            { store (mixMirror, v); applyMix(); return; }
    if (id == pMakeupSldr)         { store (makeupMirror, v); makeupGain->targetGain.store ((double) juce::Decibels::decibelsToGain (v)); return; }
    if (id == pScHpfFreq)          { store (scHpfMirror, v); toSections (SubProcessor::ScHpf, v); return; }
    if (id == pDynamicsSldr)       { store (dynamicsMirror, v); toSections (SubProcessor::Dynamics, -(v * 20.0f / 100.0f)); return; }
    if (id == pPSISldr)            { store (psiMirror, v); toSections (SubProcessor::Psi, v); return; }
    if (id == pLinkSldr)           { applyLink (v); return; }
    if (id == pSoulBtn)            { store (soulMirror, v); toSections (SubProcessor::SoulSw, v); reapply (pOSBtn, osMirror); return; }
    if (id == pSCBtn)              { store (scMirror, v); toSections (SubProcessor::ScSw, v); return; }
    if (id == pLookAheadBtn)       { store (lookAheadMirror, v); toSections (SubProcessor::LookAhead, v); reapply (pOSBtn, osMirror); return; }
    if (id == pBWLimiterModeSldr)  { store (limiterModeMirror, v); reapply (pOSBtn, osMirror); return; }
    if (id == pBWLimiterThrSldr)   { store (limiterThrMirror, v); outputLimiter->thresholdDb = v; outputLimiter->update(); outputClipper->ceilingDb = v; return; }
    if (id == pBWLimiterRlsSldr)   { store (limiterRlsMirror, v); outputLimiter->releaseMs = v; outputLimiter->update(); return; }
    if (id == pClipperKneeSldr)    { store (clipperKneeMirror, v); outputClipper->kneeDb = v; return; }
    if (id == pHWBtn)              { store (hissMirror, v); return; }
    if (id == pHammerSldr)         { store (hammerMirror, v); return; }
    if (id == pStepContBtn)        { store (stepContMirror, v); reapply (pReleaseSldr, releaseMirror); reapply (pAttackSldr, attackMirror); return; }
    if (id == pSubBtn)             { store (subMirror, v); toSections (SubProcessor::SubSw, v); return; }
    if (id == pLinkStepContBtn)    { store (linkStepMirror, v); reapply (pLinkSldr, linkMirror); return; }
}

void PluginProcessor::reapply (const juce::String& id, const juce::Atomic<float>& mirror)
{
    parameterChanged (id, mirror.get());
}

void PluginProcessor::toSections (SubProcessor::SubProcessorParams entry, float v)
{
    subProcessor1.parameterChanged (entry, v);
    subProcessor2.parameterChanged (entry, v);
}

void PluginProcessor::applyRelease (float v)
{
    const auto stepped = Globals::releasePointsArray[Globals::nearestIndex (Globals::releasePointsArray, (float) (int) v)];
    toSections (SubProcessor::Release, isOn (stepContMirror) ? stepped : v);
}

void PluginProcessor::applyThreshold (float v)
{
    lowDynamicEq.parameterChanged (R33::detectorThreshold, v);
    highDynamicEq.parameterChanged (R33::detectorThreshold, (float) ((double) v * 1.6180339));
}

void PluginProcessor::applyAttack (float v)
{
    const auto stepped = Globals::attackPointsArray[Globals::nearestIndex (Globals::attackPointsArray, (float) (int) v)];
    const auto attack = isOn (stepContMirror) ? stepped : v;
    toSections (SubProcessor::Attack, attack);

    // The low band's detector releases at twice the stepped attack, except for
    // the fastest attacks.
    lowDynamicEq.parameterChanged (R33::detectorRelease, attack < 3.0f ? stepped : 2.0f * stepped);
    lowDynamicEq.parameterChanged (R33::detectorAttack, attack);
}

void PluginProcessor::applyRatio (float v)
{
    // The first section looks its ratio up itself; the second one's ratio grows
    // from 1 with OverDrive.
    subProcessor1.parameterChanged (SubProcessor::Ratio, v);

    const auto& table = isOn (ratioFeelMirror) ? Globals::ratioFeelPointsArray : Globals::ratioPointsArray;
    subProcessor2.parameterChanged (SubProcessor::Ratio, 1.0f + (table[(int) v] - 1.0f) * overDriveMirror.get() / 100.0f);

    lowDynamicEq.parameterChanged (R33::detectorRatio, Globals::ratioPointsArray[(int) v]);
}

void PluginProcessor::applyOversampling (float v)
{
    const bool on = (int) v != 0;

    outputOversampler.enabled = on;
    outputOversampler.updateOS();

    // With the limiter mode off the limiter's oversampler keeps its state.
    if (isOn (limiterModeMirror))
    {
        limiterOversampler.enabled = on;
        limiterOversampler.updateOS();
    }

    toSections (SubProcessor::OsSw, v);
}

void PluginProcessor::updateLatency()
{
    int latency = 0;

    if (isOn (osMirror))
    {
        if (isOn (soulMirror))
        {
            latency = (int) subProcessor1.latencySamples;

            if (isOn (overDriveMirror))
                latency = (int) ((float) latency + subProcessor2.latencySamples);
        }

        latency += outputOversampler.latency.load();

        if (isOn (limiterModeMirror))
            latency += limiterOversampler.latency.load();
    }

    if (isOn (lookAheadMirror))
        latency += subProcessor1.compressor->lookAheadSamples;

    // JUCE tells the host only when the figure changes.
    setLatencySamples (latency);
}

void PluginProcessor::applyMix()
{
    // "Mix" is the dry share in percent.
    const auto wet = mixEnabled.load() != 0 ? 1.0 - (double) mixMirror.get() / 100.0 : 1.0;
    const auto limited = juce::jlimit (0.0, 1.0, wet);
    wetMixProportion.store (limited);
    dryWetMixer->mixer.setWetMixProportion (limited);
}

void PluginProcessor::applyBias()
{
    biasSmoother.requestTarget ((double) biasMirror.get());
}

void PluginProcessor::applyLink (float v)
{
    const auto link = isOn (linkStepMirror) ? Globals::linksArray[Globals::nearestIndex (Globals::linksArray, (float) (int) v)]
                                            : v;
    store (linkMirror, link);
    toSections (SubProcessor::Link, link);
}

//==============================================================================
std::atomic<int>* PluginProcessor::enableFlagFor (const juce::String& parameterID) noexcept
{
    if (parameterID.equalsIgnoreCase (pScHpfFreq))    return &scHpfEnabled;
    if (parameterID.equalsIgnoreCase (pODSldr))       return &overDriveEnabled;
    if (parameterID.equalsIgnoreCase (pLinkSldr))     return &linkEnabled;
    if (parameterID.equalsIgnoreCase (pTxInSldr))     return &trimEnabled;
    if (parameterID.equalsIgnoreCase (pDynamicsSldr)) return &dynamicsEnabled;
    if (parameterID.equalsIgnoreCase (pBiasSldr))     return &biasEnabled;
    if (parameterID.equalsIgnoreCase (pMixSldr))      return &mixEnabled;
    return nullptr;
}

bool PluginProcessor::getParam (const juce::String& parameterID) const
{
    if (auto* flag = const_cast<PluginProcessor*> (this)->enableFlagFor (parameterID))
        return flag->load() != 0;

    return true;
}

void PluginProcessor::setParam (const juce::String& parameterID, int enabled)
{
    auto* flag = enableFlagFor (parameterID);

    if (flag == nullptr)
        return;

    flag->store (enabled);

    if (flag == &scHpfEnabled || flag == &linkEnabled || flag == &dynamicsEnabled)
    {
        for (auto* section : { &subProcessor1, &subProcessor2 })
        {
            auto& copy = flag == &scHpfEnabled ? section->scHpfEnabled
                       : flag == &linkEnabled  ? section->linkEnabled
                                               : section->dynamicsEnabled;
            copy.store (enabled);
        }
    }
    else if (flag == &biasEnabled)
        reapply (pBiasSldr, biasMirror);
    else if (flag == &mixEnabled)
        reapply (pMixSldr, mixMirror);
}
