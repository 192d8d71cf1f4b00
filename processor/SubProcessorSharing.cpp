#include "processor/SubProcessor.h"

#include <cstring>

// The two sections listen to the same side-chain block with, as the processor
// sets them, the same detector and follower settings; only the gain law sets
// them apart. Where that holds to the bit, the second section takes the first
// one's follower levels and the state they leave behind, instead of computing
// them a second time.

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
    // A block that took the first section's follower levels left these
    // filters where the first one's stand, so filters found alike stay alike
    // until one of them takes a response or a state by another way than
    // filtering: compared once per such change instead of once per block.
    if (filtersFoundLike && borrowedLastBlock && detectorFiltersStill (first))
        return true;

    return compareDetectorFilters (first);
}

bool SubProcessor::detectorFiltersStill (const SubProcessor& first) const noexcept
{
    std::uint32_t changes = 0;
    bool moved = false;

    // Asked every block: kept as a loop, the few bytes of code it runs are
    // fetched once, where fourteen filters written out took many times more.
#pragma GCC unroll 1
    for (size_t k = 0; k < detectorFilterList.size(); ++k)
    {
        const auto& own = *detectorFilterList[k];
        const auto& theirs = *first.detectorFilterList[k];
        changes += own.changesMade() + theirs.changesMade();
        moved |= own.filter[0].hasPendingSet() | own.filter[1].hasPendingSet() | theirs.filter[0].hasPendingSet()
                 | theirs.filter[1].hasPendingSet() | (own.bypassed.load() != theirs.bypassed.load());
    }

    return changes == filtersLikeAtChanges && ! moved;
}

bool SubProcessor::compareDetectorFilters (SubProcessor& first) noexcept
{
    const auto& own = detectorFilterList;
    const auto& theirs = first.detectorFilterList;

    filtersFoundLike = false;
    takeOwedDetectorStates();

    for (size_t k = 0; k < own.size(); ++k)
        if (! own[k]->filtersLike (*theirs[k]))
            return false;

    // The comparison took any pending responses: counted from here.
    std::uint32_t changes = 0;

    for (size_t k = 0; k < own.size(); ++k)
        changes += own[k]->changesMade() + theirs[k]->changesMade();

    filtersFoundLike = true;
    filtersLikeAtChanges = changes;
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

    const auto& own = detectorFilterList;
    const auto& theirs = detectorStatesOwedBy->detectorFilterList;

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

MCompressor<double>::FollowerTrace SubProcessor::followerTrace (int numSamples) noexcept
{
    auto* levels = traceLevels.getWritePointer (0);
    auto* decibels = traceDecibels.getWritePointer (0);
    traceLevelRuns[0] = levels;
    traceLevelRuns[1] = levels + numSamples;
    traceDecibelRuns[0] = decibels;
    traceDecibelRuns[1] = decibels + numSamples;
    return { traceLevelRuns, traceDecibelRuns };
}
