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

    return detectorFiltersLike (first) && compressor->followsLike (*first.compressor);
}

bool SubProcessor::detectorFiltersLike (SubProcessor& first) noexcept
{
    const auto own = detectorFilters();
    const auto theirs = first.detectorFilters();

    const auto changesOfBoth = [&own, &theirs] {
        std::uint32_t sum = 0;

        for (size_t k = 0; k < own.size(); ++k)
            sum += own[k]->changesMade() + theirs[k]->changesMade();

        return sum;
    };

    // A block that took the first section's follower levels left these
    // filters where the first one's stand, so filters found alike stay alike
    // until one of them takes a response or a state by another way than
    // filtering: compared once per such change instead of once per block.
    if (filtersFoundLike && borrowedLastBlock)
    {
        bool still = changesOfBoth() == filtersLikeAtChanges;

        for (size_t k = 0; k < own.size(); ++k)
            still = still && ! own[k]->hasPendingResponse() && ! theirs[k]->hasPendingResponse()
                    && own[k]->bypassed.load() == theirs[k]->bypassed.load();

        if (still)
            return true;
    }

    filtersFoundLike = false;
    takeOwedDetectorStates();

    for (size_t k = 0; k < own.size(); ++k)
        if (! own[k]->filtersLike (*theirs[k]))
            return false;

    // The comparison took any pending responses: counted from here.
    filtersFoundLike = true;
    filtersLikeAtChanges = changesOfBoth();
    return true;
}

void SubProcessor::lookAtDetectorOf (SubProcessor& first) noexcept
{
    lender = detectsLike (first) ? &first : nullptr;
    first.traceWanted = lender != nullptr;

    // The first section has not yet filtered this block: its states are the
    // ones this section's own filters would have reached.
    if (lender == nullptr)
        takeOwedDetectorStates();
}

void SubProcessor::takeOwedDetectorStates() noexcept
{
    if (detectorStatesOwedBy == nullptr)
        return;

    const auto own = detectorFilters();
    const auto theirs = detectorStatesOwedBy->detectorFilters();

    for (size_t k = 0; k < own.size(); ++k)
        own[k]->takeStateFrom (*theirs[k]);

    detectorStatesOwedBy = nullptr;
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
