#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cstdint>
#include <initializer_list>

#include "dsp/VEXCore.h"

/** A stereo biquad with its own frequency, Q and gain per channel and six
    response types; each channel's coefficients glide to a new setting one
    sample at a time.

    Owners write the parameter fields (from any thread) and then call
    updateCoefficients(). A setting that gives no finite response (a gain or Q
    of 0, a frequency of 0) is ignored and the filter keeps its last response.
*/
class MSIIR
{
public:
    enum FilterType
    {
        lowPass = 1,
        highPass = 3,
        peak = 4,
        bandPass = 5,
        lowShelf = 7,
        highShelf = 8
    };

    MSIIR (FilterType filterType, int unused = 0);
    ~MSIIR();

    /** Stores the spec, restarts both cores as a wire and computes the first
        response, into which the filter then glides.
    */
    void prepare (juce::dsp::ProcessSpec newSpec, int unused = 0);

    /** Recomputes both channels from the fields; safe from any thread. */
    void updateCoefficients();

    /** How many times updateCoefficients has finished, on any thread. */
    unsigned int designsMade() const noexcept { return designs.load (std::memory_order_acquire); }

    /** Counts every later design in the given counter too, after this
        filter's own count: an owner of several filters then learns from one
        count whether any of them was handed a response. Not while designing. */
    void alsoCountDesignsIn (std::atomic<unsigned int>& counter) noexcept { designsAlsoCounted = &counter; }

    void process (juce::AudioBuffer<double>& buffer) noexcept;
    void process (juce::dsp::AudioBlock<double>& block) noexcept;

    /** The same as each filter's process in turn over the same channels. */
    static void processInSeries (std::initializer_list<MSIIR*> filters, juce::AudioBuffer<double>& buffer) noexcept;
    static void processInSeries (std::initializer_list<MSIIR*> filters, juce::dsp::AudioBlock<double>& block) noexcept;

    /** Processing thread only: whether this filter would turn the same input
        into the same samples as the other one, now and from here on while both
        keep their settings. Takes any pending response of either first. */
    bool filtersLike (MSIIR& other) noexcept;

    /** Takes over where the other filter's glides and states stand, keeping
        its own settings. */
    void takeStateFrom (const MSIIR& other) noexcept;

    /** Both channels' counts of changes made other than by filtering (see
        vexcore::Filter::changesMade), and whether a response waits to be
        taken: while neither moves, filtersLike against another filter that
        kept still as well answers as it last did, but for what filtering
        did since. */
    std::uint32_t changesMade() const noexcept { return filter[0].changesMade() + filter[1].changesMade(); }
    bool hasPendingResponse() const noexcept { return filter[0].hasPendingSet() || filter[1].hasPendingSet(); }

    std::atomic<bool> bypassed { false };
    juce::dsp::ProcessSpec spec { 44100.0, 512, 1 };
    std::atomic<float> frequency[2] { { 100.0f }, { 100.0f } };
    std::atomic<float> q[2] { { 0.707f }, { 0.707f } };
    std::atomic<float> gain[2] { { 1.0f }, { 1.0f } };
    FilterType type;
    vexcore::Filter filter[2];

private:
    void filterChannels (double* const* channels, int numChannels, int numSamples) noexcept;

    static void filterInSeries (std::initializer_list<MSIIR*> filters, double* const* channels, int numChannels,
                                int numSamples) noexcept;

    // The rate updateCoefficients() works with, readable from any thread.
    std::atomic<double> designRate { 44100.0 };

    // Counted once a response has been handed over, after its publication.
    std::atomic<unsigned int> designs { 0 };
    std::atomic<unsigned int>* designsAlsoCounted = nullptr;

    JUCE_DECLARE_NON_COPYABLE (MSIIR)
};
