#pragma once

#include <juce_graphics/juce_graphics.h>

/** Stretches pixels to another size by taking, for each pixel, the source
    pixel under its centre: no filtering, so it costs little more than a
    copy. For a stand-in shown a moment until the frame made for the size
    replaces it, where the renderer's own transformed drawing of a whole
    window's picture would take the message thread tens of milliseconds.
*/
namespace neareststretch
{
    /** The source at the size, in the source's pixel format; the source
        itself when it has that size already; invalid for an invalid source or
        an empty size. */
    juce::Image stretched (const juce::Image& source, juce::Rectangle<int> size);

    /** The same pixels written into the top left corner of `buffer`, which is
        made anew (with room to grow by half) only when it is too small or of
        another format; the result shares its pixels. A window dragged larger
        has a stand-in stretched anew at every step, and the pages of a fresh
        picture cost more than the stretch itself. */
    juce::Image stretchedInto (const juce::Image& source, juce::Rectangle<int> size, juce::Image& buffer);
}
