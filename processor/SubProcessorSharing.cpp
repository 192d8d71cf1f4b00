#include "processor/SubProcessor.h"

#include <cstring>

// The two sections listen to the same side-chain block with, as the processor
// sets them, the same detector and follower settings; only the gain law sets
// them apart. Where that holds to the bit, the second section takes the first
// one's follower levels and the state they leave behind, instead of computing
// them a second time.

std::array<MSIIR*, 7> SubProcessor::detectorFilters() const noexcept
{
    return { scHighPass.get(), scBand666.get(), scBand2530.get(), scHighShelf700.get(),
             scHighShelf45.get(), scLowShelf9000.get(), scPeak45.get() };
}

bool SubProcessor::sideChainHighPassRuns() const noexcept
{
    return stored (ScHpf) > 0.0f && scHpfEnabled.load() != 0;
}

bool SubProcessor::detectorLinkRuns() const noexcept
{
    return linkEnabled.load() != 0 && channelCount == 2;
}

bool SubProcessor::detectorLimiterRuns() const noexcept
{
    return dynamicsEnabled.load() != 0 && stored (Dynamics) < 0.0f;
}

bool SubProcessor::detectsLike (SubProcessor& first) noexcept
{
    // The detector limiter's followers would need the same care; it is off by
    // default, and while it runs each section computes its own.
    if (detectorLimiterRuns() || first.detectorLimiterRuns())
        return false;

    if (channelCount != first.channelCount || spec.sampleRate != first.spec.sampleRate
        || spec.maximumBlockSize != first.spec.maximumBlockSize || channelCount > 2)
        return false;

    if (sideChainHighPassRuns() != first.sideChainHighPassRuns() || detectorLinkRuns() != first.detectorLinkRuns())
        return false;

    if (detectorLinkRuns())
    {
        const auto link = stored (Link), firstLink = first.stored (Link);

        if (std::memcmp (&link, &firstLink, sizeof link) != 0)
            return false;
    }

    const auto own = detectorFilters();
    const auto theirs = first.detectorFilters();

    for (size_t k = 0; k < own.size(); ++k)
        if (! own[k]->filtersLike (*theirs[k]))
            return false;

    return compressor->followsLike (*first.compressor);
}

void SubProcessor::lookAtDetectorOf (SubProcessor& first) noexcept
{
    lender = detectsLike (first) ? &first : nullptr;
    first.traceWanted = lender != nullptr;
}

bool SubProcessor::canTakeTraceOf (const juce::AudioBuffer<double>& sidechain, int numSamples,
                                   int numChannels) const noexcept
{
    return lender != nullptr && sidechain.getNumChannels() > 0
           && lender->tracedSideChain == sidechain.getReadPointer (0)
           && lender->tracedSamples == numSamples && lender->tracedChannels == numChannels;
}

MCompressor<double>::FollowerTrace SubProcessor::followerTrace() noexcept
{
    return { traceLevels.getArrayOfWritePointers(), traceDecibels.getArrayOfWritePointers() };
}
