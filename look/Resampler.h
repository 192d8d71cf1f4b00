#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** Scales premultiplied ARGB pixels from one size to another, separably:
    averaging the area a pixel covers when shrinking, linear between the
    nearest pixels when enlarging, a plain copy at the same size.

    Every destination pixel depends only on its own place in the whole
    destination, so a region made alone has exactly the pixels the same region
    has when the whole frame is made: an animation can be scaled where it
    changes only.
*/
class Resampler
{
public:
    Resampler (juce::Rectangle<int> sourceSize, juce::Rectangle<int> destinationSize);

    juce::Rectangle<int> getSourceSize() const noexcept { return { columns.sourceLength, rows.sourceLength }; }
    juce::Rectangle<int> getDestinationSize() const noexcept { return { columns.destinationLength, rows.destinationLength }; }

    /** Writes the region (clipped to the destination) of the scaled source into
        the destination, at its own place; both images ARGB of their sizes.
        False, writing nothing, when an image is not. */
    bool resample (const juce::Image& source, juce::Image& destination, juce::Rectangle<int> region) const;

    /** The whole source scaled; invalid when the source is no ARGB image of the source size. */
    juce::Image resample (const juce::Image& source) const;

    /** The destination pixels that any pixel of the source area contributes
        to: the only ones that can change when the area does. */
    juce::Rectangle<int> reach (juce::Rectangle<int> sourceArea) const;

private:
    // One direction: for each destination pixel, the source pixels it takes
    // from and their weights, in parts of weightOne.
    struct Axis
    {
        static Axis between (int sourceLength, int destinationLength);

        juce::Range<int> sources (juce::Range<int> destination) const;
        juce::Range<int> reach (juce::Range<int> source) const;

        int sourceLength = 0, destinationLength = 0;
        std::vector<int> first, count, start; // start: where its weights begin
        std::vector<int> reachStart, reachEnd; // by source pixel: the destination pixels taking from it
        std::vector<juce::uint32> weights;
    };

    Axis columns, rows;
};
