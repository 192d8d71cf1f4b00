#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>

#include "dsp/OnePoleLP.h"
#include "dsp/Stk.h"

/** DC-blocker cut-off in Hz that every saturator's prepare takes up; the last
    setDCBlockerFc() of any saturator in the process sets it. Atomic because
    instances may be prepared on different threads.
*/
extern std::atomic<float> kDCBlockerFc;

/** A per-sample, per-channel parallel saturator. Its volume (0 to 1) both
    drives the curve and sets how much of the dry signal the curve replaces.
    Two curves: three cubic soft clips then -4 dB, or three sine stages whose
    DC a one-pole blocker removes, then +4 dB.

    Callers run the selected render on each sample: (sat.*sat.render) (x, channel).
    Only channels 0 and 1 are shaped; others pass unchanged.
*/
class R_752
{
public:
    explicit R_752 (stk::Stk& context);
    virtual ~R_752();

    /** Takes the rate, the shared DC cut-off and restarts the volume ramps at 0. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** 1 selects the sine-stage curve, 0 the clip curve. */
    void setSatMode (int mode);

    /** Sets both blockers and the shared cut-off that later prepares take up. */
    void setDCBlockerFc (float fc);

    /** Glides to a volume limited to [0, 1]; below 0.0001 (or NaN) it is 0. */
    void setVolume (float volume);

    /** For a saturator whose output is mixed in at least 80 dB down: its sine
        stages may then use sines within 4e-6 of the true ones. */
    void setRoughSines (bool rough) noexcept { roughSines = rough; }

    void satRender (double& sample, int channel) noexcept;
    void cleanRender (double& sample, int channel) noexcept;

    /** The selected render over a block of one channel, in place: the same
        samples as calling it on each sample in turn. Each channel keeps its own
        state, so channels may be rendered one after another. */
    void renderBlock (double* samples, int numSamples, int channel) noexcept;

    /** renderBlock on each of the channels; with the sine-stage curve both
        blockers of a stereo pair step side by side, the same samples sooner. */
    void renderChannels (double* const* channels, int numChannels, int numSamples) noexcept;

    /** renderChannels on a stereo pair copied from elsewhere: the same samples
        in `to` as copying `from` into it and rendering it there. */
    void renderPairFrom (const double* const* from, double* const* to, int numSamples) noexcept;

    /** One channel of a saturator over a run of samples; where `from` is
        given, the run is read from it and the rendered samples written to
        `samples` (the sine-stage lanes only). */
    struct Lane
    {
        R_752* saturator;
        int channel;
        double* samples;
        const double* from = nullptr;
    };

    /** renderBlock on each lane, in place: the same samples as rendering each
        alone. The blockers of lanes on the sine-stage curve step side by side,
        up to four at a time, each waiting only on its own last step. No two
        lanes may be the same channel of the same saturator. */
    static void renderLanes (const Lane* lanes, int numLanes, int numSamples) noexcept;

    double satClipCascade (double x, int channel) noexcept;
    double satStageCascade (double x, int channel) noexcept;

    void (R_752::*render) (double&, int) noexcept = &R_752::cleanRender;
    double (R_752::*stage) (double, int) noexcept = &R_752::satClipCascade;
    int satMode = 0;
    OnePoleLP dcBlocker[2];
    int sampleRate = 44100;
    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> volumeSmoother[2];

private:
    bool roughSines = false;

    void saturateClipBlock (double* samples, int numSamples, int channel) noexcept;

    bool rendersStages (int channel) const noexcept;

    [[gnu::cold, gnu::noinline]] void renderCopyApart (const double* const* from, double* const* to, int numSamples) noexcept;

    /** The sine-stage curve on `count` lanes at once: for each run, the
        stages first, whose samples do not wait on each other, then every
        lane's blocker through the run, side by side. */
    template <int count>
    static void saturateStagesInLanes (const Lane* lanes, int numSamples) noexcept;

    /** The clip curve's three cubic stages and its -4 dB over a run. */
    static void clipCascade (const float* in, float* out, int numSamples) noexcept;

    JUCE_DECLARE_NON_COPYABLE (R_752)
};
