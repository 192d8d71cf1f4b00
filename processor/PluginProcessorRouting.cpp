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

    void setGain (MasterGain& gain, float decibels) noexcept
    {
        gain.targetGain.store ((double) juce::Decibels::decibelsToGain (decibels));
    }
}

void PluginProcessor::startTimer (int timerID, int intervalMilliseconds) noexcept
{
    juce::MultiTimer::startTimer (timerID, intervalMilliseconds);

    if (timerID == 0)
        extraState.setWatchRunning (true);
}

void PluginProcessor::stopTimer (int timerID) noexcept
{
    if (timerID == 0)
        extraState.setWatchRunning (false);

    juce::MultiTimer::stopTimer (timerID);
}

void PluginProcessor::parameterChanged (const juce::String& id, float newValue)
{
    // Hosts may hand over anything; a value that is not a number changes nothing.
    if (! std::isfinite (newValue))
        return;

    // The gain-reduction readout moves by itself: it is no edit of the preset;
    // nor is a notice of a change that every preset file took as well.
    const auto noEdit = id == pGRMeter || (id == pInfoDump && extraState.takeChangeIsInEveryPreset());

    if (! replayingParameters.load() && ! noEdit)
        extraState.noteParameterEdit();

    using Handler = void (*) (PluginProcessor&, float);

    // Searched in this order; the first identifier that matches handles the value.
    // "InfoDump" and "GR" have no handler.
    static const std::pair<const juce::String*, Handler> handlers[] {
        { &pBypassBtn, [] (PluginProcessor& p, float v) { store (p.bypassMirror, v); } },
        { &pPhaseBtn, [] (PluginProcessor& p, float v) { store (p.phaseMirror, v); } },
        { &pOSBtn, [] (PluginProcessor& p, float v) { store (p.osMirror, v); p.applyOversampling (v); p.updateLatency(); } },
        { &pOSTypeSldr, [] (PluginProcessor& p, float v) { store (p.osTypeMirror, v); p.toSections (SubProcessor::OsType, v); p.updateLatency(); } },
        { &pRatioFeelBtn, [] (PluginProcessor& p, float v) { store (p.ratioFeelMirror, v); p.toSections (SubProcessor::RatioFeel, v); p.reapply (pRatioSldr, p.ratioMirror); } },
        { &pScHpfFeelBtn, [] (PluginProcessor& p, float v) { store (p.scHpfFeelMirror, v); p.toSections (SubProcessor::ScHpfFeel, v); } },
        { &pODSldr, [] (PluginProcessor& p, float v) { store (p.overDriveMirror, v); p.reapply (pRatioSldr, p.ratioMirror); p.reapply (pOSBtn, p.osMirror); } },
        { &pAttackSldr, [] (PluginProcessor& p, float v) { store (p.attackMirror, v); p.applyAttack (v); } },
        { &pThresholdSldr, [] (PluginProcessor& p, float v) { store (p.thresholdMirror, v); p.toSections (SubProcessor::Threshold, v); p.applyThreshold (v); } },
        { &pRatioSldr, [] (PluginProcessor& p, float v) { store (p.ratioMirror, v); p.applyRatio (v); } },
        { &pReleaseSldr, [] (PluginProcessor& p, float v) { store (p.releaseMirror, v); p.applyRelease (v); } },
        { &pKneeSldr, [] (PluginProcessor& p, float v) { store (p.kneeMirror, v); p.toSections (SubProcessor::Knee, v); } },
        { &pTxInSldr, [] (PluginProcessor& p, float v) { store (p.txInMirror, v); setGain (*p.txInGain, v); } },
        { &pTrimOutSldr, [] (PluginProcessor& p, float v) { store (p.trimOutMirror, v); setGain (*p.outGain, v); } },
        { &pBiasSldr, [] (PluginProcessor& p, float v) { store (p.biasMirror, v); p.applyBias(); } },
        { &pMixSldr, [] (PluginProcessor& p, float v) { store (p.mixMirror, v); p.applyMix(); } },
        { &pMakeupSldr, [] (PluginProcessor& p, float v) { store (p.makeupMirror, v); setGain (*p.makeupGain, v); } },
        { &pScHpfFreq, [] (PluginProcessor& p, float v) { store (p.scHpfMirror, v); p.toSections (SubProcessor::ScHpf, v); } },
        // A limiter threshold from 0 to -20 dB.
        { &pDynamicsSldr, [] (PluginProcessor& p, float v) { store (p.dynamicsMirror, v); p.toSections (SubProcessor::Dynamics, -(v * 20.0f / 100.0f)); } },
        { &pPSISldr, [] (PluginProcessor& p, float v) { store (p.psiMirror, v); p.toSections (SubProcessor::Psi, v); } },
        { &pLinkSldr, [] (PluginProcessor& p, float v) { p.applyLink (v); } },
        { &pSoulBtn, [] (PluginProcessor& p, float v) { store (p.soulMirror, v); p.toSections (SubProcessor::SoulSw, v); p.reapply (pOSBtn, p.osMirror); } },
        { &pSCBtn, [] (PluginProcessor& p, float v) { store (p.scMirror, v); p.toSections (SubProcessor::ScSw, v); } },
        { &pLookAheadBtn, [] (PluginProcessor& p, float v) { store (p.lookAheadMirror, v); p.toSections (SubProcessor::LookAhead, v); p.reapply (pOSBtn, p.osMirror); } },
        { &pBWLimiterModeSldr, [] (PluginProcessor& p, float v) { store (p.limiterModeMirror, v); p.reapply (pOSBtn, p.osMirror); } },
        { &pBWLimiterThrSldr, [] (PluginProcessor& p, float v) { store (p.limiterThrMirror, v); p.applyLimiterThreshold (v); } },
        { &pBWLimiterRlsSldr, [] (PluginProcessor& p, float v) { store (p.limiterRlsMirror, v); p.applyLimiterRelease (v); } },
        { &pClipperKneeSldr, [] (PluginProcessor& p, float v) { store (p.clipperKneeMirror, v); p.outputClipper->kneeDb = v; } },
        { &pHWBtn, [] (PluginProcessor& p, float v) { store (p.hissMirror, v); } },
        { &pHammerSldr, [] (PluginProcessor& p, float v) { store (p.hammerMirror, v); } },
        { &pStepContBtn, [] (PluginProcessor& p, float v) { store (p.stepContMirror, v); p.reapply (pReleaseSldr, p.releaseMirror); p.reapply (pAttackSldr, p.attackMirror); } },
        { &pSubBtn, [] (PluginProcessor& p, float v) { store (p.subMirror, v); p.toSections (SubProcessor::SubSw, v); } },
        { &pLinkStepContBtn, [] (PluginProcessor& p, float v) { store (p.linkStepMirror, v); p.reapply (pLinkSldr, p.linkMirror); } },
    };

    for (const auto& [identifier, handle] : handlers)
    {
        if (id == *identifier)
        {
            handle (*this, newValue);
            return;
        }
    }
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

void PluginProcessor::applyLimiterThreshold (float v)
{
    outputLimiter->thresholdDb = v;
    outputLimiter->update();
    outputClipper->ceilingDb = v;
}

void PluginProcessor::applyLimiterRelease (float v)
{
    outputLimiter->releaseMs = v;
    outputLimiter->update();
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
    latencyHandOver.changed();
}

int PluginProcessor::computeLatency() const noexcept
{
    int latency = 0;

    if (isOn (osMirror))
    {
        if (isOn (soulMirror))
        {
            latency = (int) subProcessor1.latencySamples.load();

            if (overDriveInPath())
                latency = (int) ((float) latency + subProcessor2.latencySamples.load());
        }

        latency += outputOversampler.latency.load();

        if (isOn (limiterModeMirror))
            latency += limiterOversampler.latency.load();
    }

    if (isOn (lookAheadMirror))
        latency += subProcessor1.compressor->lookAheadSamples;

    return latency;
}

bool PluginProcessor::overDriveInPath() const noexcept
{
    return isOn (overDriveMirror) && overDriveEnabled.load() != 0;
}

void PluginProcessor::applyMix()
{
    // "Mix" is the dry share in percent.
    const auto wet = mixEnabled.load() != 0 ? 1.0 - (double) mixMirror.get() / 100.0 : 1.0;
    const auto limited = juce::jlimit (0.0, 1.0, wet);
    wetMixProportion.store (limited);
    dryWetMixer->setWetMixProportion (limited);
}

void PluginProcessor::applyBias()
{
    biasSmoother.requestTarget ((double) biasMirror.get());
}

void PluginProcessor::applyLink (float v)
{
    const auto link = isOn (linkStepMirror) ? Globals::linksArray[Globals::linkStepIndex (v)] : v;
    store (linkMirror, link);
    toSections (SubProcessor::Link, link);
}

//==============================================================================
std::atomic<int>* PluginProcessor::enableFlagFor (const juce::String& parameterID) noexcept
{
    if (parameterID.equalsIgnoreCase (pScHpfFreq))
        return &scHpfEnabled;
    if (parameterID.equalsIgnoreCase (pODSldr))
        return &overDriveEnabled;
    if (parameterID.equalsIgnoreCase (pLinkSldr))
        return &linkEnabled;
    if (parameterID.equalsIgnoreCase (pTxInSldr))
        return &trimEnabled;
    if (parameterID.equalsIgnoreCase (pDynamicsSldr))
        return &dynamicsEnabled;
    if (parameterID.equalsIgnoreCase (pBiasSldr))
        return &biasEnabled;
    if (parameterID.equalsIgnoreCase (pMixSldr))
        return &mixEnabled;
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
            auto& copy = flag == &scHpfEnabled  ? section->scHpfEnabled
                         : flag == &linkEnabled ? section->linkEnabled
                                                : section->dynamicsEnabled;
            copy.store (enabled);
        }
    }
    else if (flag == &overDriveEnabled)
        reapply (pOSBtn, osMirror);
    else if (flag == &biasEnabled)
        reapply (pBiasSldr, biasMirror);
    else if (flag == &mixEnabled)
        reapply (pMixSldr, mixMirror);
}
