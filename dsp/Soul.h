#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <limits>
#include <memory>

#include "dsp/R752.h"
#include "dsp/Stk.h"

/** Two saturators in a row, the clip curve then the sine-stage curve, with a
    fixed output trim. Channels beyond 0 and 1 receive only the trim.
*/
class Soul
{
public:
    explicit Soul (stk::Stk& context);
    ~Soul();

    /** Prepares both saturators at volume 0 with their blockers at dcCutoff. */
    void prepare (const juce::dsp::ProcessSpec& spec, float unused = 0.0f);

    void process (juce::AudioBuffer<double>& buffer) noexcept;
    void process (juce::dsp::AudioBlock<double>& block) noexcept;

    std::unique_ptr<R_752> stageSaturator;
    std::unique_ptr<R_752> clipSaturator;
    float trimDb = -0.1f;
    float dcCutoff = 20.0f;

private:
    template <typename Channels>
    void processChannels (Channels&& channelPointer, int numChannels, int numSamples) noexcept;

    stk::Stk& context;

    // The trim's gain and the trim it was made for (none yet).
    float trimGain = 0.0f;
    float trimOfGain = std::numeric_limits<float>::quiet_NaN();

    JUCE_DECLARE_NON_COPYABLE (Soul)
};
