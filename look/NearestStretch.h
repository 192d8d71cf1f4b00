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

    /** Draws an opaque source stretched over `area` (in the context's
        coordinates, whole pixels on the device) straight into the pixels the
        context renders onto, within its clip: the same pixels as drawing
        stretched (source, area's pixel size) there, without that picture in
        between. A window dragged larger would otherwise have its stand-in
        stretched at each step into pixels of its own (fresh pages at the
        first step, most of them) only to be copied into the window's.
        Returns false, drawing nothing, where the context is not the
        framework's software renderer with a clip of rectangles, the area
        does not fall on whole device pixels unrotated, or the source is not
        opaque: the caller then draws it another way. */
    bool drawOnto (juce::Graphics&, const juce::Image& source, juce::Rectangle<int> area);
}
