#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <limits>

#include "dsp/QuietLevelBound.h"

/** Single-channel RMS envelope follower of the dynamic-equaliser detectors.
    Its state is kept in single precision; its time constants are ten times
    shorter than the peak follower's at the same settings (tau factor 1000).

    As with the peak follower, the setters may run on any thread: processing
    derives its own coefficient pair whenever the stored times change. */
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

    /** The same step without the square root: returns the new mean square. */
    double follow (double x) noexcept;

    /** follow over a run of samples, each fed to every follower in turn, with
        settings handed over meanwhile taken up at the start of the run. The
        same levels as follow on each follower, sample after sample; where
        lastMeanSquares is given, it receives what follow returned for each
        follower's last sample (a run of no samples leaves it untouched). */
    static void followSideBySide (MBallisticsFilter_v2* const* followers, const double* const* inputs, int count,
                                  int numSamples, double* lastMeanSquares = nullptr) noexcept;

    float envelope = 0.0f;
    float tauFactor = 1000.0f;
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<double> coefficientScale { -0.142 };
    std::atomic<double> attackTimeMs { 1.0 };
    std::atomic<double> releaseTimeMs { 100.0 };
    std::atomic<double> attackCoefficient;
    std::atomic<double> releaseCoefficient;

private:
    void takeNewSettings() noexcept;

    // Raised by every setter after it has stored its values.
    std::atomic<bool> settingsChanged { true };
    double activeAttack = 0.0, activeRelease = 0.0;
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

    /** Detects on up to maxSideBySide compressors over blocks of the same
        length, leaving gainDb as processSample would after each block's last
        sample without computing the gains nobody reads: the followers step
        side by side, each as it would alone. */
    static void detectSideBySide (MCompressor_v2* const* compressors, const SampleType* const* detectors, int count,
                                  int numSamples) noexcept;

    static constexpr int maxSideBySide = 4;

    float gainDb = 0.0f;
    MBallisticsFilter_v2 follower;
    std::atomic<double> thresholdDb { 0.0 };
    std::atomic<double> ratio { 1.0 };
    std::atomic<double> attackMs { 1.0 };
    std::atomic<double> releaseMs { 100.0 };
    std::atomic<double> kneeDb { 0.0 };

private:
    void applySettings() noexcept;
    void takeSettings() noexcept;

    /** The gain computer on the follower's mean square (the level squared):
        stores and returns gainDb. */
    float computeGainDb (double meanSquare) noexcept;

    // Raised by update after it has applied the times; should two setters
    // cross, the processing side applies the stored times once more.
    std::atomic<bool> settingsChanged { false };

    // The follower level under which the gain computer surely gives 0 dB.
    QuietLevelBound quiet;
};
