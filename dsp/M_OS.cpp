#include "dsp/M_OS.h"
#include "dsp/WrittenWhole.h"

#include <cmath>

M_OS::M_OS()
{
    for (auto& line : delayLines)
        line = std::make_unique<MDelayLine2>();

    using OS = juce::dsp::Oversampling<double>;
    const auto type = OS::filterHalfBandFIREquiripple;

    oversamplers[0] = std::make_unique<OS> (2, 0, type, true, false);

    for (size_t exponent = 1; exponent < oversamplers.size(); ++exponent)
        oversamplers[exponent] = std::make_unique<OS> ((size_t) spec.numChannels, exponent, type, true, false);

    for (auto& os : oversamplers)
        os->reset();

    ownOversampler = std::make_unique<OverSampling>();
}

M_OS::~M_OS()
{
    ownOversampler.reset();

    for (auto& os : oversamplers)
        os.reset();

    for (auto& line : delayLines)
        line.reset();

    upBuffer.setSize (0, 0);
}

void M_OS::updateOS()
{
    // Derived from one reading of the settings and written again until the
    // settings read afterwards are those it was derived from: a caller whose
    // reading went stale while another changed them does the work once more,
    // so the last writer always leaves what the settings now say.
    for (;;)
    {
        const auto on = enabled.load();
        const auto currentMode = mode.load();

        int newStage = 0;
        int newLatency = 0;

        if (on)
        {
            if (currentMode == 1)
            {
                newStage = 1;
            }
            else if (currentMode == 2)
            {
                const auto fs = spec.sampleRate;

                if (fs <= 48000.0)
                    newStage = 3;
                else if (fs >= 88200.0 && fs <= 96000.0)
                    newStage = 2;
                else
                    newStage = 1;
            }
            else
            {
                newStage = 0;
                newLatency = currentMode == 0 ? ownPathLatency : 0;
            }

            if (currentMode == 1 || currentMode == 2)
                newLatency = (int) oversamplers[(size_t) newStage]->getLatencyInSamples();
        }

        stageIndex = newStage;
        runningPath.store (((std::uint64_t) (std::uint32_t) currentMode << 32) | (std::uint32_t) newStage);

        if (newLatency != latency)
        {
            // The latency first, then its lines, written again for as long as
            // another caller moved the latency meanwhile: a caller that then
            // finds the latency unchanged leaves the lines alone, so the last
            // lines written must be those of the latency as it stands.
            latency = newLatency;

            for (auto written = newLatency;;)
            {
                for (auto& line : delayLines)
                {
                    const auto d = (double) juce::jlimit (0, juce::jmax (0, line->bufferLength - 1), written);
                    line->delay[0] = d;
                    line->delay[1] = d;
                }

                const auto now = latency.load();

                if (now == written)
                    break;

                written = now;
            }
        }

        if (enabled.load() == on && mode.load() == currentMode)
            return;
    }
}

M_OS::Path M_OS::currentPath() const noexcept
{
    const auto packed = runningPath.load();
    return { (int) (std::uint32_t) (packed >> 32), (int) (std::uint32_t) packed };
}

void M_OS::prepareOS (juce::dsp::ProcessSpec newSpec)
{
    spec = newSpec;

    ownOversampler->prepare (spec);
    upBuffer.setSize ((int) spec.numChannels, (int) (ownOversampler->factor * (float) spec.maximumBlockSize));
    writeWhole (upBuffer);
    upBuffer.clear();

    // The lines only ever carry one of the oversamplers' latencies.
    int longestLatency = ownPathLatency;

    for (auto& os : oversamplers)
        longestLatency = juce::jmax (longestLatency, (int) os->getLatencyInSamples());

    for (auto& line : delayLines)
        line->prepare (spec, longestLatency);

    oversamplers[(size_t) stageIndex.load()]->numChannels = spec.numChannels;

    for (auto& os : oversamplers)
    {
        os->initProcessing (spec.maximumBlockSize);
        os->numChannels = spec.numChannels;
        os->reset();
    }

    halfBand.prepare (juce::jmax (2, (int) spec.numChannels), (int) spec.maximumBlockSize);

    updateOS();
}

void M_OS::process (juce::AudioBuffer<double>& buffer, Callback&& callback)
{
    // Only a longer block than prepared for may prepare again; shorter ones
    // keep every filter and alignment history.
    if ((juce::uint32) buffer.getNumSamples() > spec.maximumBlockSize)
    {
        auto longer = spec;
        longer.maximumBlockSize = (juce::uint32) buffer.getNumSamples();
        prepareOS (longer);
    }

    const auto [currentMode, stage] = currentPath();

    if (currentMode == 1 || currentMode == 2)
    {
        if (lastPath != 1 + stage)
            resetPath (1 + stage);

        juce::dsp::AudioBlock<double> block (buffer);

        if (stage == 1)
        {
            auto up = halfBand.processSamplesUp (block);

            if (up.getNumChannels() > block.getNumChannels())
                up = up.getSubsetChannelBlock (0, block.getNumChannels());

            callback (up);
            halfBand.processSamplesDown (block);
            return;
        }

        auto& os = *oversamplers[(size_t) stage];
        auto up = os.processSamplesUp (block);

        // The framework's stages always carry the channels they were built
        // with; the callback sees only those the buffer has.
        if (up.getNumChannels() > block.getNumChannels())
            up = up.getSubsetChannelBlock (0, block.getNumChannels());

        callback (up);
        os.processSamplesDown (block);
    }
    else if (currentMode == 0)
    {
        if (lastPath != 0)
            resetPath (0);

        processOwnPath (buffer, callback);
    }
}

void M_OS::reset() noexcept
{
    for (int path = 0; path <= (int) oversamplers.size(); ++path)
        resetPath (path);
}

void M_OS::resetPath (int path) noexcept
{
    if (path == 0)
    {
        ownOversampler->reset();
        upBuffer.clear();
    }
    else
    {
        oversamplers[(size_t) (path - 1)]->reset();

        if (path == 2)
            halfBand.reset();
    }

    lastPath = path;
}

void M_OS::processOwnPath (juce::AudioBuffer<double>& buffer, Callback& callback)
{
    auto& own = *ownOversampler;
    const auto n = buffer.getNumSamples();
    const auto numChannels = juce::jmin (buffer.getNumChannels(), (int) own.holdStates.size(), upBuffer.getNumChannels());
    const auto numUp = (int) (own.factor * (float) n);

    const juce::dsp::AudioBlock<double> input (buffer);
    own.upsample (input, numChannels);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto* src = own.upBuffer.getReadPointer (ch);
        auto* dst = upBuffer.getWritePointer (ch);

        for (int j = 0; j < numUp; ++j)
            dst[j] = (double) src[j];
    }

    juce::dsp::AudioBlock<double> upBlock (upBuffer.getArrayOfWritePointers(), (size_t) numChannels, (size_t) numUp);
    callback (upBlock);

    if (upBlock.getNumChannels() == 2)
    {
        own.decimators[0].decimate (upBlock.getChannelPointer (0), buffer.getWritePointer (0), (unsigned long) n, false);
        own.decimators[1].decimate (upBlock.getChannelPointer (1), buffer.getWritePointer (1), (unsigned long) n, false);
    }
    else if (upBlock.getNumChannels() == 1)
    {
        own.decimators[0].decimate (upBlock.getChannelPointer (0), buffer.getWritePointer (0), (unsigned long) n, false);
    }
}
