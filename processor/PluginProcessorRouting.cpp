#include "processor/PluginProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
    bool isOn (const juce::Atomic<float>& mirror) noexcept
    {
        return mirror.get() != 0.0f;
    }

    bool sameBits (float a, float b) noexcept
    {
        std::uint32_t x, y;
        std::memcpy (&x, &a, sizeof (x));
        std::memcpy (&y, &b, sizeof (y));
        return x == y;
    }

    // What the current call of a handler stands for: a new value from its
    // caller, or a re-application of the value its mirror already holds.
    struct Call
    {
        bool fromMirror = false;
    };

    // A re-application never writes the mirror back: what it read may already
    // be stale, and writing it would undo a newer value from another thread.
    void store (juce::Atomic<float>& mirror, float value, Call call) noexcept
    {
        if (! call.fromMirror)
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
    route (id, newValue, false);
}

void PluginProcessor::route (const juce::String& id, float newValue, bool fromMirror)
{
    // Hosts may hand over anything; a value that is not a number changes nothing.
    if (! std::isfinite (newValue))
        return;

    // The gain-reduction readout moves by itself: it is no edit of the preset;
    // nor is a notice of a change that every preset file took as well.
    const auto noEdit = id == pGRMeter || (id == pInfoDump && extraState.isNoticeWithoutEdit());

    if (! replayingParameters.load() && ! noEdit)
        extraState.noteParameterEdit();

    using Handler = void (*) (PluginProcessor&, float, Call);

    // Searched in this order; the first identifier that matches handles the value.
    // "InfoDump" and "GR" have no handler.
    static const std::pair<const juce::String*, Handler> handlers[] {
        { &pBypassBtn, [] (PluginProcessor& p, float v, Call c) { store (p.bypassMirror, v, c); } },
        { &pPhaseBtn, [] (PluginProcessor& p, float v, Call c) { store (p.phaseMirror, v, c); } },
        { &pOSBtn, [] (PluginProcessor& p, float v, Call c) { store (p.osMirror, v, c); p.applyOversampling (v); p.updateLatency(); } },
        { &pOSTypeSldr, [] (PluginProcessor& p, float v, Call c) { store (p.osTypeMirror, v, c); p.toSections (SubProcessor::OsType, v); p.updateLatency(); } },
        { &pRatioFeelBtn, [] (PluginProcessor& p, float v, Call c) { store (p.ratioFeelMirror, v, c); p.toSections (SubProcessor::RatioFeel, v); p.reapply (pRatioSldr, p.ratioMirror); } },
        { &pScHpfFeelBtn, [] (PluginProcessor& p, float v, Call c) { store (p.scHpfFeelMirror, v, c); p.toSections (SubProcessor::ScHpfFeel, v); } },
        { &pODSldr, [] (PluginProcessor& p, float v, Call c) { store (p.overDriveMirror, v, c); p.reapply (pRatioSldr, p.ratioMirror); p.reapply (pOSBtn, p.osMirror); } },
        { &pAttackSldr, [] (PluginProcessor& p, float v, Call c) { store (p.attackMirror, v, c); p.applyAttack (v); } },
        { &pThresholdSldr, [] (PluginProcessor& p, float v, Call c) { store (p.thresholdMirror, v, c); p.toSections (SubProcessor::Threshold, v); p.applyThreshold (v); } },
        { &pRatioSldr, [] (PluginProcessor& p, float v, Call c) { store (p.ratioMirror, v, c); p.applyRatio (v); } },
        { &pReleaseSldr, [] (PluginProcessor& p, float v, Call c) { store (p.releaseMirror, v, c); p.applyRelease (v); } },
        { &pKneeSldr, [] (PluginProcessor& p, float v, Call c) { store (p.kneeMirror, v, c); p.toSections (SubProcessor::Knee, v); } },
        { &pTxInSldr, [] (PluginProcessor& p, float v, Call c) { store (p.txInMirror, v, c); setGain (*p.txInGain, v); } },
        { &pTrimOutSldr, [] (PluginProcessor& p, float v, Call c) { store (p.trimOutMirror, v, c); setGain (*p.outGain, v); } },
        { &pBiasSldr, [] (PluginProcessor& p, float v, Call c) { store (p.biasMirror, v, c); p.applyBias(); } },
        { &pMixSldr, [] (PluginProcessor& p, float v, Call c) { store (p.mixMirror, v, c); p.applyMix(); } },
        { &pMakeupSldr, [] (PluginProcessor& p, float v, Call c) { store (p.makeupMirror, v, c); setGain (*p.makeupGain, v); } },
        { &pScHpfFreq, [] (PluginProcessor& p, float v, Call c) { store (p.scHpfMirror, v, c); p.toSections (SubProcessor::ScHpf, v); } },
        // A limiter threshold from 0 to -20 dB.
        { &pDynamicsSldr, [] (PluginProcessor& p, float v, Call c) { store (p.dynamicsMirror, v, c); p.toSections (SubProcessor::Dynamics, -(v * 20.0f / 100.0f)); } },
        { &pPSISldr, [] (PluginProcessor& p, float v, Call c) { store (p.psiMirror, v, c); p.toSections (SubProcessor::Psi, v); } },
        { &pLinkSldr, [] (PluginProcessor& p, float v, Call c) { p.applyLink (v, c.fromMirror); } },
        { &pSoulBtn, [] (PluginProcessor& p, float v, Call c) { store (p.soulMirror, v, c); p.toSections (SubProcessor::SoulSw, v); p.reapply (pOSBtn, p.osMirror); } },
        { &pSCBtn, [] (PluginProcessor& p, float v, Call c) { store (p.scMirror, v, c); p.toSections (SubProcessor::ScSw, v); } },
        { &pLookAheadBtn, [] (PluginProcessor& p, float v, Call c) { store (p.lookAheadMirror, v, c); p.toSections (SubProcessor::LookAhead, v); p.reapply (pOSBtn, p.osMirror); } },
        { &pBWLimiterModeSldr, [] (PluginProcessor& p, float v, Call c) { store (p.limiterModeMirror, v, c); p.reapply (pOSBtn, p.osMirror); } },
        { &pBWLimiterThrSldr, [] (PluginProcessor& p, float v, Call c) { store (p.limiterThrMirror, v, c); p.applyLimiterThreshold (v); } },
        { &pBWLimiterRlsSldr, [] (PluginProcessor& p, float v, Call c) { store (p.limiterRlsMirror, v, c); p.applyLimiterRelease (v); } },
        { &pClipperKneeSldr, [] (PluginProcessor& p, float v, Call c) { store (p.clipperKneeMirror, v, c); p.outputClipper->kneeDb = v; } },
        { &pHWBtn, [] (PluginProcessor& p, float v, Call c) { store (p.hissMirror, v, c); } },
        { &pHammerSldr, [] (PluginProcessor& p, float v, Call c) { store (p.hammerMirror, v, c); } },
        { &pStepContBtn, [] (PluginProcessor& p, float v, Call c) { store (p.stepContMirror, v, c); p.reapply (pReleaseSldr, p.releaseMirror); p.reapply (pAttackSldr, p.attackMirror); } },
        { &pSubBtn, [] (PluginProcessor& p, float v, Call c) { store (p.subMirror, v, c); p.toSections (SubProcessor::SubSw, v); } },
        { &pLinkStepContBtn, [] (PluginProcessor& p, float v, Call c) { store (p.linkStepMirror, v, c); p.reapply (pLinkSldr, p.linkMirror); } },
    };

    for (const auto& [identifier, handle] : handlers)
    {
        if (id == *identifier)
        {
            handle (*this, newValue, Call { fromMirror });
            return;
        }
    }
}

void PluginProcessor::reapply (const juce::String& id, const juce::Atomic<float>& mirror)
{
    // Another thread may store a new value between the read and the blocks'
    // update, and this update may land after that thread's own: until the
    // mirror still holds what was applied, apply it again.
    for (;;)
    {
        const auto value = mirror.get();
        route (id, value, true);

        if (sameBits (mirror.get(), value))
            return;
    }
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

void PluginProcessor::applyLink (float v, bool fromMirror)
{
    const auto link = isOn (linkStepMirror) ? Globals::linksArray[Globals::linkStepIndex (v)] : v;

    // Re-applied, the snapped value replaces only the value it was snapped from.
    if (fromMirror)
        linkMirror.compareAndSetBool (link, v);
    else
        linkMirror.exchange (link);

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
