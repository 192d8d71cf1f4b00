#include "dsp/R752.h"

#include <algorithm>
#include <cmath>

#include "dsp/EngineKernels.h"

std::atomic<float> kDCBlockerFc { 3.0f };

namespace
{
    // -4 dB and +4 dB, computed in single precision.
    const float kGainCompensate = std::pow (10.0f, -0.2f);
    const float kAltGainCompensate = std::pow (10.0f, 0.2f);

    // The volume ramp steps sample after sample; what it drives can then run
    // over the whole run at once.
    void rampAndDrive (juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear>& smoother, const double* x,
                       float* mix, float* driven, int length) noexcept
    {
        for (int i = 0; i < length; ++i)
        {
            mix[i] = static_cast<float> (smoother.getNextValue());
            driven[i] = static_cast<float> (static_cast<double> (mix[i]) * x[i]);
        }
    }

    double dryPlusWet (double x, float mix, double wet) noexcept
    {
        return (1.0 - static_cast<double> (mix)) * x + wet;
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
        saturateStagesBlock (samples, numSamples, channel);
    else
        saturateClipBlock (samples, numSamples, channel);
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

        for (int i = 0; i < length; ++i)
            x[i] = dryPlusWet (x[i], mix[i], static_cast<double> (clipped[i]));
    }
}

void R_752::clipCascade (const float* in, float* out, int numSamples) noexcept
{
    // Three stages mapping [-1, 1] onto itself with v(±1) = ±1, then -4 dB.
    for (int i = 0; i < numSamples; ++i)
        out[i] = juce::jlimit (-1.0f, 1.0f, in[i]);

    EngineKernels::active().clipStages (out, out, numSamples);

    const auto compensation = kGainCompensate;

    for (int i = 0; i < numSamples; ++i)
        out[i] *= compensation;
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

void R_752::saturateStagesBlock (double* samples, int numSamples, int channel) noexcept
{
    constexpr int run = 64;
    auto& smoother = volumeSmoother[channel];
    auto& blocker = dcBlocker[channel];
    float mix[run], driven[run], shaped[run];
    const auto& kernels = EngineKernels::active();
    const auto stages = roughSines ? kernels.roughSineStages : kernels.sineStages;

    for (int start = 0; start < numSamples; start += run)
    {
        const auto length = std::min (run, numSamples - start);
        auto* x = samples + start;

        rampAndDrive (smoother, x, mix, driven, length);
        stages (driven, shaped, length);

        for (int i = 0; i < length; ++i)
            x[i] = dryPlusWet (x[i], mix[i], static_cast<double> (blocker.block (shaped[i]) * kAltGainCompensate));
    }
}

bool R_752::rendersStages (int channel) const noexcept
{
    return render == &R_752::satRender && stage == &R_752::satStageCascade && (channel == 0 || channel == 1);
}

void R_752::renderChannels (double* const* channels, int numChannels, int numSamples) noexcept
{
    int first = 0;

    if (numChannels >= 2 && rendersStages (0))
    {
        saturateStagesSideBySide (*this, 0, channels[0], *this, 1, channels[1], numSamples);
        first = 2;
    }

    for (int c = first; c < numChannels; ++c)
        renderBlock (channels[c], numSamples, c);
}

void R_752::renderSideBySide (R_752& a, double* x, R_752& b, double* y, int numSamples, int channel) noexcept
{
    if (a.rendersStages (channel) && b.rendersStages (channel))
    {
        saturateStagesSideBySide (a, channel, x, b, channel, y, numSamples);
        return;
    }

    a.renderBlock (x, numSamples, channel);
    b.renderBlock (y, numSamples, channel);
}

void R_752::saturateStagesSideBySide (R_752& a, int channelA, double* left, R_752& b, int channelB, double* right,
                                      int numSamples) noexcept
{
    constexpr int run = 64;
    auto &leftSmoother = a.volumeSmoother[channelA], &rightSmoother = b.volumeSmoother[channelB];
    auto &leftBlocker = a.dcBlocker[channelA], &rightBlocker = b.dcBlocker[channelB];
    float leftMix[run], rightMix[run], leftDriven[run], rightDriven[run], leftShaped[run], rightShaped[run];
    const auto& kernels = EngineKernels::active();
    const auto leftStages = a.roughSines ? kernels.roughSineStages : kernels.sineStages;
    const auto rightStages = b.roughSines ? kernels.roughSineStages : kernels.sineStages;

    for (int start = 0; start < numSamples; start += run)
    {
        const auto length = std::min (run, numSamples - start);
        auto* x = left + start;
        auto* y = right + start;

        rampAndDrive (leftSmoother, x, leftMix, leftDriven, length);
        rampAndDrive (rightSmoother, y, rightMix, rightDriven, length);

        leftStages (leftDriven, leftShaped, length);
        rightStages (rightDriven, rightShaped, length);

        for (int i = 0; i < length; ++i)
        {
            const auto l = static_cast<double> (leftBlocker.block (leftShaped[i]) * kAltGainCompensate);
            const auto r = static_cast<double> (rightBlocker.block (rightShaped[i]) * kAltGainCompensate);
            x[i] = dryPlusWet (x[i], leftMix[i], l);
            y[i] = dryPlusWet (y[i], rightMix[i], r);
        }
    }
}
