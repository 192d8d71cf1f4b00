#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <utility>

/** Where one frame of an animation differs from another, in the frames' own
    pixels. Each pair of frames is compared once, when it is first asked for,
    and the answer kept: the frames are fixed art, so it never changes.
*/
class FrameChanges
{
public:
    /** The regions where `to` differs from `from`, whose pixels are a and b. */
    const juce::RectangleList<int>& between (int from, int to, const juce::Image& a, const juce::Image& b);

    /** The regions already worked out for the pair; null when not yet asked. */
    const juce::RectangleList<int>* find (int from, int to) const;

    /** Forgets every answer (another strip or another pixel size is shown). */
    void clear() { known.clear(); }

    int numKnownPairs() const noexcept { return (int) known.size(); }

    /** Blocks of tile x tile pixels in which any pixel differs, joined where they
        touch; the whole frame when the sizes differ (BlockChanges::compare). */
    static juce::RectangleList<int> compare (const juce::Image& a, const juce::Image& b, int tile = 8);

private:
    std::map<std::pair<int, int>, juce::RectangleList<int>> known;
};
