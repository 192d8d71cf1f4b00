#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "dsp/MDelayLine2.h"
#include "dsp/MHalfBandOversampler.h"
#include "dsp/OverSampling.h"

/** Runs a caller's processing at a higher sample rate: up-samples a buffer,
    hands the oversampled block to a callback that works in place, and
    down-samples the result back into the buffer.

    Modes: 0 the own 2x path, 1 the framework's 2x, 2 the framework's 8x, 4x or
    2x chosen by sample rate. Callers write enabled and mode, call updateOS and
    read latency; they run delayLines on their parallel dry and bypass copies to
    keep those aligned with the oversampled path.

    Two threads may write the settings and call updateOS at once (host
    automation and an edit): whichever finishes last leaves the stage, the
    latency and the alignment lines of the settings as they finally stand, and
    a block always runs one stage with the mode it was chosen for.

    Once prepared, a block up to the prepared length is processed without
    preparing again, so filter history and the alignment lines carry over when
    hosts vary their block size.
*/
class M_OS
{
public:
    using Callback = std::function<void (juce::dsp::AudioBlock<double>&)>;

    M_OS();
    ~M_OS();

    void prepareOS (juce::dsp::ProcessSpec newSpec);
    void updateOS();

    /** The callback should capture no more than two pointers, so that building
        it per block never allocates. */
    void process (juce::AudioBuffer<double>& buffer, Callback&& callback);

    /** Back to silence: every oversampling path forgets what it holds, without
        allocating. The alignment lines belong to the callers and are left alone. */
    void reset() noexcept;

    /** Latency in samples of the own 2x path, at every rate. */
    static constexpr int ownPathLatency = 20;

    std::array<std::unique_ptr<MDelayLine2>, 3> delayLines;
    std::atomic<bool> enabled { false };
    std::atomic<int> mode { 1 };
    std::atomic<int> latency { 0 };
    std::array<std::unique_ptr<juce::dsp::Oversampling<double>>, 4> oversamplers;
    std::atomic<int> stageIndex { 0 };

    /** The mode and stage the audio thread runs, as one value, so that a
        block never pairs a new mode with the stage of the old one. */
    struct Path
    {
        int mode = 1, stage = 0;
    };

    Path currentPath() const noexcept;
    std::unique_ptr<OverSampling> ownOversampler;

    /** Runs the framework's 2x stage (stage index 1) with the same samples. */
    MHalfBandOversampler halfBand;
    juce::AudioBuffer<double> upBuffer;
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };

private:
    void processOwnPath (juce::AudioBuffer<double>& buffer, Callback& callback);
    void resetPath (int path) noexcept;

    // The path the last block ran: 0 the own 2x, 1 + the stage index for the
    // framework's. A path taken up again starts from silence instead of
    // replaying what it held when it was last left.
    static constexpr int noPath = -1;
    int lastPath = noPath;

    // mode in the high half, stage in the low half.
    std::atomic<std::uint64_t> runningPath { std::uint64_t (1) << 32 };
};
