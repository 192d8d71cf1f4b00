/*
 * Keeps, for each ordered pair of frame numbers, the regions where two frames differ, working each
 * pair out once through BlockChanges on its first between() call.
 */
#include "look/FrameChanges.h"

#include "resources/BlockChanges.h"

const juce::RectangleList<int>& FrameChanges::between (int from, int to, const juce::Image& a, const juce::Image& b)
{
    const auto key = std::make_pair (from, to);
    auto found = known.find (key);

    // Pairs are keyed in order, so (2, 3) and (3, 2) are separate entries; a later call for a
    // known pair returns the stored answer whatever images it passes.
    if (found == known.end())
        found = known.emplace (key, compare (a, b)).first;

    return found->second;
}

const juce::RectangleList<int>* FrameChanges::find (int from, int to) const
{
    const auto found = known.find (std::make_pair (from, to));
    return found == known.end() ? nullptr : &found->second;
}

juce::RectangleList<int> FrameChanges::compare (const juce::Image& a, const juce::Image& b, int tile)
{
    return BlockChanges::compare (a, b, tile);
}
