#pragma once

#include "resources/FramePack.h"

/** The one way the editor gets an embedded picture: by its number, and for a
    strip by the frame it shows. Strips are vertical, frame 0 at the top.
*/
class ImageRegistry
{
public:
    /** One frame of a picture at the art's own pixel size, as a new image of
        its own that holds exactly the strip's pixels at that frame; invalid
        when no picture has the number or the strip has no such frame. Safe to
        call from any thread. */
    static juce::Image decodeFrame (int number, int frameIndex);

    /** True when the frame is wholly transparent, so that a caller can draw
        nothing without decoding it. False for a bad number or index. */
    static bool isFrameBlank (int number, int frameIndex);

    /** True when the picture is stored as its first frame and the steps
        between frames, so that a player can follow the steps. */
    static bool hasSteps (int number);

    /** The step into a frame of such a picture (from the frame before it; into
        frame 0 from the last); invalid for any other. Safe on any thread. */
    static FramePack::Step decodeStep (int number, int frameIndex, bool withPixels = true);
};
