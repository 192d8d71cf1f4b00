#include "dsp/R752.h"

#include <algorithm>
#include <cmath>

#include "dsp/EngineKernels.h"
#include "dsp/WideClones.h"

std::atomic<float> kDCBlockerFc { 3.0f };

namespace
{
    // -4 dB and +4 dB, computed in single precision.
    const float kGainCompensate = std::pow (10.0f, -0.2f);
    const float kAltGainCompensate = std::pow (10.0f, 0.2f);

    // The loops of a run that do not wait on a last step, built also for the
    // wider registers: each sample takes the same steps in each form.
    TARNWELL_WIDE_CLONES
    void driveSettled (float settled, const double* x, float* mix, float* driven, int length) noexcept
    {
        for (int i = 0; i < length; ++i)
        {
            mix[i] = settled;
            driven[i] = static_cast<float> (static_cast<double> (settled) * x[i]);
        }
    }

    TARNWELL_WIDE_CLONES
    void limitToUnit (const float* in, float* out, int length) noexcept
    {
        for (int i = 0; i < length; ++i)
            out[i] = juce::jlimit (-1.0f, 1.0f, in[i]);
    }

    TARNWELL_WIDE_CLONES
    void scaleRun (float* values, float gain, int length) noexcept
    {
        for (int i = 0; i < length; ++i)
            values[i] *= gain;
    }

    // The dry part the volume leaves plus the clipped wet one.
    TARNWELL_WIDE_CLONES
    void mixClipped (double* x, const float* mix, const float* clipped, int length) noexcept
    {
        for (int i = 0; i < length; ++i)
            x[i] = (1.0 - static_cast<double> (mix[i])) * x[i] + static_cast<double> (clipped[i]);
    }

    // The volume ramp steps sample after sample while it glides; once there,
    // it gives its target, and what it drives can run over the whole run at once.
    void rampAndDrive (juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear>& smoother, const double* x,
                       float* mix, float* driven, int length) noexcept
    {
        int i = 0;

        for (; i < length && smoother.isSmoothing(); ++i)
        {
            mix[i] = static_cast<float> (smoother.getNextValue());
            driven[i] = static_cast<float> (static_cast<double> (mix[i]) * x[i]);
        }

        driveSettled (static_cast<float> (smoother.getTargetValue()), x + i, mix + i, driven + i, length - i);
    }

    // OnePoleLP::blockWith's step that waits on the last one; the input's
    // share of the next state, (1 - a) d in double, does not.
    float blockerStep (float& z, float pole, double inputShare) noexcept
    {
        z = static_cast<float> (static_cast<double> (pole * z) + inputShare);

        if (! std::isfinite (z))
            z = 0.0f;

        return z;
    }

    // The dry part the volume leaves plus the shaped sample less its
    // blocker's low part, raised by +4 dB.
    double mixBlocked (double x, float mix, float shaped, float low, float gain) noexcept
    {
        return (1.0 - static_cast<double> (mix)) * x + static_cast<double> ((shaped - low) * gain);
    }

    // Each lane's blocker through a run, side by side, each sample mixed
    // beside its step: what does not feed the recursion (the input's share,
    // the mix) fills the time each step waits on the last, and the mix takes
    // its low part from the register instead of reading back a stored one.
    // The check that stops a state that is no longer finite sits on the
    // recursion's own path, so the run is stepped without it first; only a
    // run in which some state left the finite numbers is stepped again from
    // its start with it, from the dry samples kept. A run whose states all
    // stayed finite took exactly the checked steps. A state that left them
    // never comes back (a finite pole times it, plus any share, is infinite
    // or not a number again), so a run's last states tell whether any step
    // left them.
    template <std::size_t count, std::size_t runLength>
    void blockAndMix (float (&state)[count], const float (&pole)[count], const float* shaped,
                      const float (&mix)[count][runLength], const double* const (&from)[count],
                      double* const (&samples)[count], float gain, int length) noexcept
    {
        float start[count];
        double share[count], dry[count][runLength];
        std::copy (std::begin (state), std::end (state), std::begin (start));
        const auto steps = static_cast<std::size_t> (length);

        for (std::size_t l = 0; l < count; ++l)
            share[l] = 1.0 - static_cast<double> (pole[l]);

        for (std::size_t i = 0; i < steps; ++i)
            for (std::size_t l = 0; l < count; ++l)
            {
                const auto d = shaped[l * steps + i];
                state[l] = static_cast<float> (static_cast<double> (pole[l] * state[l]) + share[l] * static_cast<double> (d));
                const auto x = dry[l][i] = from[l][i];
                samples[l][i] = mixBlocked (x, mix[l][i], d, state[l], gain);
            }

        bool finite = true;

        for (std::size_t l = 0; l < count; ++l)
            finite &= std::isfinite (state[l]);

        if (finite)
            return;

        std::copy (std::begin (start), std::end (start), std::begin (state));

        for (std::size_t i = 0; i < steps; ++i)
            for (std::size_t l = 0; l < count; ++l)
            {
                const auto d = shaped[l * steps + i];
                const auto low = blockerStep (state[l], pole[l], share[l] * static_cast<double> (d));
                samples[l][i] = mixBlocked (dry[l][i], mix[l][i], d, low, gain);
            }
    }
}

R_752::R_752 (stk::Stk& context)
    : dcBlocker { OnePoleLP { context }, OnePoleLP { context } }
{
}

R_752::~R_752() = default;

void R_752::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = static_cast<int> (spec.sampleRate);

    const auto fc = kDCBlockerFc.load();

    for (auto& blocker : dcBlocker)
        blocker.setCutoff (fc);

    const auto rampLength = static_cast<int> (std::floor (0.05 * sampleRate));

    for (auto& smoother : volumeSmoother)
    {
        smoother.reset (rampLength);
        smoother.setCurrentAndTargetValue (0.0);
    }
}

void R_752::setSatMode (int mode)
{
    if (mode == satMode)
        return;

    if (mode == 1)
        stage = &R_752::satStageCascade;
    else if (mode == 0)
        stage = &R_752::satClipCascade;
    else
        return;

    satMode = mode;
}

void R_752::setDCBlockerFc (float fc)
{
    kDCBlockerFc.store (fc);

    for (auto& blocker : dcBlocker)
        blocker.setCutoff (fc);
}

void R_752::setVolume (float volume)
{
    const auto v = volume > 0.0001 ? juce::jmin (static_cast<double> (volume), 1.0) : 0.0;

    render = &R_752::satRender;

    for (auto& smoother : volumeSmoother)
        smoother.setTargetValue (v);
}

void R_752::satRender (double& sample, int channel) noexcept
{
    if (channel != 0 && channel != 1)
        return;

    const auto m = static_cast<float> (volumeSmoother[channel].getNextValue());
    const auto w = static_cast<float> (static_cast<double> (m) * sample);
    const auto y = (this->*stage) (static_cast<double> (w), channel);

    sample = (1.0 - static_cast<double> (m)) * sample + y;
}

void R_752::cleanRender (double&, int) noexcept {}

void R_752::renderBlock (double* samples, int numSamples, int channel) noexcept
{
    if (render != &R_752::satRender || (channel != 0 && channel != 1))
    {
        for (int i = 0; i < numSamples; ++i)
            (this->*render) (samples[i], channel);

        return;
    }

    // One dispatch per block instead of two indirect calls per sample.
    if (stage == &R_752::satStageCascade)
    {
        const Lane lane { this, channel, samples };
        saturateStagesInLanes<1> (&lane, numSamples);
    }
    else
    {
        saturateClipBlock (samples, numSamples, channel);
    }
}

void R_752::saturateClipBlock (double* samples, int numSamples, int channel) noexcept
{
    constexpr int run = 64;
    auto& smoother = volumeSmoother[channel];
    float mix[run], driven[run], clipped[run];

    for (int start = 0; start < numSamples; start += run)
    {
        const auto length = std::min (run, numSamples - start);
        auto* x = samples + start;

        rampAndDrive (smoother, x, mix, driven, length);
        clipCascade (driven, clipped, length);
        mixClipped (x, mix, clipped, length);
    }
}

void R_752::clipCascade (const float* in, float* out, int numSamples) noexcept
{
    // Three stages mapping [-1, 1] onto itself with v(±1) = ±1, then -4 dB.
    limitToUnit (in, out, numSamples);
    EngineKernels::active().clipStages (out, out, numSamples);
    scaleRun (out, kGainCompensate, numSamples);
}

double R_752::satClipCascade (double x, int) noexcept
{
    const auto in = static_cast<float> (x);
    float out;
    clipCascade (&in, &out, 1);
    return static_cast<double> (out);
}

double R_752::satStageCascade (double x, int channel) noexcept
{
    const auto in = static_cast<float> (x);
    float d;
    const auto& kernels = EngineKernels::active();
    (roughSines ? kernels.roughSineStages : kernels.sineStages) (&in, &d, 1);
    const float r = (channel == 0 || channel == 1) ? dcBlocker[channel].block (d) : d;
    return static_cast<double> (r * kAltGainCompensate);
}

bool R_752::rendersStages (int channel) const noexcept
{
    return render == &R_752::satRender && stage == &R_752::satStageCascade && (channel == 0 || channel == 1);
}

void R_752::renderChannels (double* const* channels, int numChannels, int numSamples) noexcept
{
    // A stereo pair on the sine-stage curve, nearly always, takes its two
    // lanes side by side without asking lane by lane how each renders.
    if (numChannels == 2 && rendersStages (0))
    {
        const Lane pair[] { { this, 0, channels[0] }, { this, 1, channels[1] } };
        saturateStagesInLanes<2> (pair, numSamples);
        return;
    }

    Lane lanes[2];
    const auto numLanes = std::min (numChannels, 2);

    for (int c = 0; c < numLanes; ++c)
        lanes[c] = { this, c, channels[c] };

    renderLanes (lanes, numLanes, numSamples);

    for (int c = numLanes; c < numChannels; ++c)
        renderBlock (channels[c], numSamples, c);
}

void R_752::renderPairFrom (const double* const* from, double* const* to, int numSamples) noexcept
{
    if (rendersStages (0)) [[likely]]
    {
        const Lane pair[] { { this, 0, to[0], from[0] }, { this, 1, to[1], from[1] } };
        saturateStagesInLanes<2> (pair, numSamples);
        return;
    }

    renderCopyApart (from, to, numSamples);
}

void R_752::renderCopyApart (const double* const* from, double* const* to, int numSamples) noexcept
{
    for (int c = 0; c < 2; ++c)
        std::copy_n (from[c], numSamples, to[c]);

    renderChannels (to, 2, numSamples);
}

void R_752::renderLanes (const Lane* lanes, int numLanes, int numSamples) noexcept
{
    constexpr int widest = 4;
    Lane stages[widest];
    int waiting = 0;

    using Render = void (*) (const Lane*, int) noexcept;
    static constexpr Render sideBySide[] = { nullptr, &saturateStagesInLanes<1>, &saturateStagesInLanes<2>,
                                             &saturateStagesInLanes<3>, &saturateStagesInLanes<4> };

    const auto flush = [&stages, &waiting, numSamples] {
        if (waiting > 0)
            sideBySide[waiting](stages, numSamples);

        waiting = 0;
    };

    for (int l = 0; l < numLanes; ++l)
    {
        const auto& lane = lanes[l];

        if (! lane.saturator->rendersStages (lane.channel))
        {
            lane.saturator->renderBlock (lane.samples, numSamples, lane.channel);
            continue;
        }

        stages[waiting++] = lane;

        if (waiting == widest)
            flush();
    }

    flush();
}

template <int count>
void R_752::saturateStagesInLanes (const Lane* lanes, int numSamples) noexcept
{
    constexpr int run = 64;
    constexpr auto width = (std::size_t) count, runLength = (std::size_t) run;
    float mix[width][runLength];

    // Lane after lane without gaps, so that lanes on one kernel are shaped in
    // one call: on a short run its sines then overlap instead of waiting on
    // their own steps one lane at a time.
    float driven[width * runLength], shaped[width * runLength];
    decltype (EngineKernels::sineStages) stages[width];
    float state[width], pole[width];
    OnePoleLP* blockers[width];
    double* samples[width];
    const double* sources[width];

    const auto& kernels = EngineKernels::active();
    bool oneKernel = true;

    for (int l = 0; l < count; ++l)
    {
        stages[l] = lanes[l].saturator->roughSines ? kernels.roughSineStages : kernels.sineStages;
        oneKernel = oneKernel && stages[l] == stages[0];
        blockers[l] = &lanes[l].saturator->dcBlocker[lanes[l].channel];
        samples[l] = lanes[l].samples;
        sources[l] = lanes[l].from != nullptr ? lanes[l].from : lanes[l].samples;

        // Held here so that no lane's step waits on another's store.
        state[l] = blockers[l]->state;
        pole[l] = blockers[l]->coefficient;
    }

    for (int start = 0; start < numSamples; start += run)
    {
        const auto length = std::min (run, numSamples - start);

        for (int l = 0; l < count; ++l)
            rampAndDrive (lanes[l].saturator->volumeSmoother[lanes[l].channel], sources[l] + start, mix[l],
                          driven + l * length, length);

        if (oneKernel)
            stages[0](driven, shaped, count * length);
        else
            for (int l = 0; l < count; ++l)
                stages[l](driven + l * length, shaped + l * length, length);

        // The blockers' recursions side by side: each step waits only on its
        // own lane's last one.
        double* runSamples[width];
        const double* runSources[width];

        for (int l = 0; l < count; ++l)
        {
            runSamples[l] = samples[l] + start;
            runSources[l] = sources[l] + start;
        }

        blockAndMix<width> (state, pole, shaped, mix, runSources, runSamples, kAltGainCompensate, length);
    }

    for (int l = 0; l < count; ++l)
        blockers[l]->state = state[l];
}
