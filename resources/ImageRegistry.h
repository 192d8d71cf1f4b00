#pragma once

#include <juce_graphics/juce_graphics.h>

/** The one way the editor gets an embedded picture: by its number, decoded once
    through the framework's image cache and shared by every component that asks.
*/
class ImageRegistry
{
public:
    /** The decoded picture, or an invalid image when no picture has the number. */
    static juce::Image get (int number);

    /** The embedded PNG bytes of a picture; null (and size 0) when there is none. */
    static const void* getData (int number, int& sizeInBytes);
};
