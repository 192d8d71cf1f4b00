#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>

/** The dry/wet mixer: a wet buffer beside JUCE's mixer, with no wet latency of
    its own (the owner aligns the dry copy before it arrives). The wet share is
    set through setWetMixProportion() from any thread.
*/
class DSPMixer
{
public:
    DSPMixer();
    ~DSPMixer();

    /** Sizes the wet buffer for the largest block and prepares the mixer. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** One block: the wet buffer takes `main`, `dry` is pushed, the wet buffer
        then holds wet · wetVolume + dry · dryVolume, and that mix is copied back
        into `main`. Allocates nothing once prepared.
    */
    void mix (const juce::AudioBuffer<double>& dry, juce::AudioBuffer<double>& main) noexcept;

    /** Any thread. The framework's mixer is not safe to set while it mixes, so
        the share waits here for the start of the next block or preparation,
        which hands it on with the mixer's own ramp. */
    void setWetMixProportion (double proportion) noexcept;

private:
    juce::AudioBuffer<double> wetBuffer { 2, 4096 };
    juce::dsp::DryWetMixer<double> mixer { 0 };

    void takeWetMixProportion() noexcept;
    void writeMixersDryStore() noexcept;

    int preparedChannels = 0;
    std::atomic<double> wetMixProportion { 1.0 };
    double appliedWetMixProportion = 1.0;

    // Whether the mixer's volumes for the applied share are exactly 1 (wet)
    // and 0 (dry), and how many samples of its ramp towards them may be left.
    bool wholeWet = true;
    int rampLength = 0;
    int rampLeft = 0;
};
