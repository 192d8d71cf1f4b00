#include "processor/PluginProcessor.h"

#include <array>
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

    // Applies what a derived value's settings now call for, read from their
    // mirrors, until the mirrors read afterwards still hold what was applied:
    // a thread whose reading went stale while another changed a setting
    // applies again, so the last write always matches the settings.
    template <size_t N, typename Apply>
    void settle (const std::array<const juce::Atomic<float>*, N>& mirrors, Apply&& apply)
    {
        for (;;)
        {
            std::array<float, N> values;

            for (size_t k = 0; k < N; ++k)
                values[k] = mirrors[k]->get();

            apply (values);

            bool same = true;

            for (size_t k = 0; k < N; ++k)
                same = same && sameBits (mirrors[k]->get(), values[k]);

            if (same)
                return;
        }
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
        { &pOSBtn, [] (PluginProcessor& p, float v, Call c) { store (p.osMirror, v, c); p.refreshOversampling(); } },
        { &pOSTypeSldr, [] (PluginProcessor& p, float v, Call c) { store (p.osTypeMirror, v, c); p.toSections (SubProcessor::OsType, v); p.updateLatency(); } },
        { &pRatioFeelBtn, [] (PluginProcessor& p, float v, Call c) { store (p.ratioFeelMirror, v, c); p.toSections (SubProcessor::RatioFeel, v); p.refreshRatios(); } },
        { &pScHpfFeelBtn, [] (PluginProcessor& p, float v, Call c) { store (p.scHpfFeelMirror, v, c); p.toSections (SubProcessor::ScHpfFeel, v); } },
        { &pODSldr, [] (PluginProcessor& p, float v, Call c) { store (p.overDriveMirror, v, c); p.refreshRatios(); p.refreshOversampling(); } },
        { &pAttackSldr, [] (PluginProcessor& p, float v, Call c) { store (p.attackMirror, v, c); p.refreshAttack(); } },
        { &pThresholdSldr, [] (PluginProcessor& p, float v, Call c) { store (p.thresholdMirror, v, c); p.toSections (SubProcessor::Threshold, v); p.applyThreshold (v); } },
        { &pRatioSldr, [] (PluginProcessor& p, float v, Call c) { store (p.ratioMirror, v, c); p.refreshRatios(); } },
        { &pReleaseSldr, [] (PluginProcessor& p, float v, Call c) { store (p.releaseMirror, v, c); p.refreshRelease(); } },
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
        { &pLinkSldr, [] (PluginProcessor& p, float v, Call c) { store (p.linkMirror, v, c); p.refreshLink(); } },
        { &pSoulBtn, [] (PluginProcessor& p, float v, Call c) { store (p.soulMirror, v, c); p.toSections (SubProcessor::SoulSw, v); p.refreshOversampling(); } },
        { &pSCBtn, [] (PluginProcessor& p, float v, Call c) { store (p.scMirror, v, c); p.toSections (SubProcessor::ScSw, v); } },
        { &pLookAheadBtn, [] (PluginProcessor& p, float v, Call c) { store (p.lookAheadMirror, v, c); p.toSections (SubProcessor::LookAhead, v); p.refreshOversampling(); } },
        { &pBWLimiterModeSldr, [] (PluginProcessor& p, float v, Call c) { store (p.limiterModeMirror, v, c); p.refreshOversampling(); } },
        { &pBWLimiterThrSldr, [] (PluginProcessor& p, float v, Call c) { store (p.limiterThrMirror, v, c); p.applyLimiterThreshold (v); } },
        { &pBWLimiterRlsSldr, [] (PluginProcessor& p, float v, Call c) { store (p.limiterRlsMirror, v, c); p.applyLimiterRelease (v); } },
        { &pClipperKneeSldr, [] (PluginProcessor& p, float v, Call c) { store (p.clipperKneeMirror, v, c); p.outputClipper->kneeDb = v; } },
        { &pHWBtn, [] (PluginProcessor& p, float v, Call c) { store (p.hissMirror, v, c); } },
        { &pHammerSldr, [] (PluginProcessor& p, float v, Call c) { store (p.hammerMirror, v, c); } },
        { &pStepContBtn, [] (PluginProcessor& p, float v, Call c) { store (p.stepContMirror, v, c); p.refreshRelease(); p.refreshAttack(); } },
        { &pSubBtn, [] (PluginProcessor& p, float v, Call c) { store (p.subMirror, v, c); p.toSections (SubProcessor::SubSw, v); } },
        { &pLinkStepContBtn, [] (PluginProcessor& p, float v, Call c) { store (p.linkStepMirror, v, c); p.refreshLink(); } },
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

void PluginProcessor::refreshRelease()
{
    settle<2> ({ &releaseMirror, &stepContMirror }, [this] (const auto& v) {
        const auto release = v[0];
        const auto stepped = Globals::releasePointsArray[Globals::nearestIndex (Globals::releasePointsArray, (float) (int) release)];
        toSections (SubProcessor::Release, v[1] != 0.0f ? stepped : release);
    });
}

void PluginProcessor::applyThreshold (float v)
{
    lowDynamicEq.parameterChanged (R33::detectorThreshold, v);
    highDynamicEq.parameterChanged (R33::detectorThreshold, (float) ((double) v * 1.6180339));
}

void PluginProcessor::refreshAttack()
{
    settle<2> ({ &attackMirror, &stepContMirror }, [this] (const auto& v) {
        const auto stepped = Globals::attackPointsArray[Globals::nearestIndex (Globals::attackPointsArray, (float) (int) v[0])];
        const auto attack = v[1] != 0.0f ? stepped : v[0];
        toSections (SubProcessor::Attack, attack);

        // The low band's detector releases at twice the stepped attack, except
        // for the fastest attacks.
        lowDynamicEq.parameterChanged (R33::detectorRelease, attack < 3.0f ? stepped : 2.0f * stepped);
        lowDynamicEq.parameterChanged (R33::detectorAttack, attack);
    });
}

void PluginProcessor::refreshRatios()
{
    settle<3> ({ &ratioMirror, &ratioFeelMirror, &overDriveMirror }, [this] (const auto& v) {
        const auto ratio = v[0];

        // The first section looks its ratio up itself; the second one's ratio
        // grows from 1 with OverDrive.
        subProcessor1.parameterChanged (SubProcessor::Ratio, ratio);

        const auto& table = v[1] != 0.0f ? Globals::ratioFeelPointsArray : Globals::ratioPointsArray;
        subProcessor2.parameterChanged (SubProcessor::Ratio, 1.0f + (table[(int) ratio] - 1.0f) * v[2] / 100.0f);

        lowDynamicEq.parameterChanged (R33::detectorRatio, Globals::ratioPointsArray[(int) ratio]);
    });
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

void PluginProcessor::refreshOversampling()
{
    settle<2> ({ &osMirror, &limiterModeMirror }, [this] (const auto& v) {
        const bool on = (int) v[0] != 0;

        outputOversampler.enabled = on;
        outputOversampler.updateOS();

        // With the limiter mode off the limiter's oversampler keeps its state.
        if (v[1] != 0.0f)
        {
            limiterOversampler.enabled = on;
            limiterOversampler.updateOS();
        }

        toSections (SubProcessor::OsSw, v[0]);
    });

    // The latency is picked up from the settings as they then stand.
    updateLatency();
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

void PluginProcessor::refreshLink()
{
    for (;;)
    {
        const auto value = linkMirror.get();
        const auto stepped = isOn (linkStepMirror);
        const auto link = stepped ? Globals::linksArray[Globals::linkStepIndex (value)] : value;

        // The snapped value replaces only the value it was snapped from; a
        // newer one from another thread is taken up instead.
        if (! sameBits (link, value) && ! linkMirror.compareAndSetBool (link, value))
            continue;

        toSections (SubProcessor::Link, link);

        if (sameBits (linkMirror.get(), link) && isOn (linkStepMirror) == stepped)
            return;
    }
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
        refreshOversampling();
    else if (flag == &biasEnabled)
        reapply (pBiasSldr, biasMirror);
    else if (flag == &mixEnabled)
        reapply (pMixSldr, mixMirror);
}
