#pragma once

#include <juce_dsp/juce_dsp.h>

/** Single-channel RMS envelope follower of the dynamic-equaliser detectors.
    Its state is kept in single precision; its time constants are ten times
    shorter than the peak follower's at the same settings (tau factor 1000). */
class MBallisticsFilter_v2
{
public:
    MBallisticsFilter_v2();

    void prepare (double newSampleRate);
    void setAttackTime (double attackMs);
    void setReleaseTime (double releaseMs);

    /** One step on the detector sample; returns the RMS level. A state that
        turns non-finite is reset to 0. */
    double processSample (double x) noexcept;

    float envelope = 0.0f;
    float tauFactor = 1000.0f;
    double sampleRate = 44100.0;
    double coefficientScale = -0.142;
    double attackTimeMs = 1.0;
    double releaseTimeMs = 100.0;
    double attackCoefficient;
    double releaseCoefficient;
};

/** Feed-forward detector compressor of the dynamic equaliser. Its gain change
    in dB (gainDb, never above 0) is what the equaliser reads. */
template <typename SampleType>
class MCompressor_v2
{
public:
    MCompressor_v2();

    void prepare (const juce::dsp::ProcessSpec& spec);

    void setThreshold (double newThresholdDb);
    void setRatio (double newRatio);
    void setAttack (double newAttackMs);
    void setRelease (double newReleaseMs);
    void setKnee (double newKneeDb);
    void update();

    /** Detects on detector and returns sample times the computed gain. */
    SampleType processSample (SampleType detector, SampleType sample) noexcept;

    float gainDb = 0.0f;
    MBallisticsFilter_v2 follower;
    double thresholdDb = 0.0;
    double ratio = 1.0;
    double attackMs = 1.0;
    double releaseMs = 100.0;
    double kneeDb = 0.0;
};
