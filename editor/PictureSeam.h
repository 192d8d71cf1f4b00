#pragma once

#include "editor/PictureStore.h"

/** Tests and review sheets only: changes how the shared pictures are made for
    as long as it lives, and counts their decodes.

    With synthetic strips every picture number gets a strip of the inventory's
    exact size in which each frame is one solid colour naming the number and
    the frame (colourOf / identify), so a drawn pixel tells which frame of which
    picture was drawn. Synthetic strips never share pixels between numbers.
    With synchronous decoding heavy strips decode at once instead of on the
    worker. Creating and destroying a seam forgets pending work and counts.
*/
class PictureSeam
{
public:
    explicit PictureSeam (bool syntheticStrips = true, bool synchronousDecoding = true);
    ~PictureSeam();

    /** Decodes of the number (or all) since the seam was made. */
    int decodes (int number) const;
    int totalDecodes() const;

    /** True while a heavy picture decoded on the worker has not been delivered. */
    bool hasPendingDecodes() const;

    static juce::Colour colourOf (int number, int frame);

    /** The number and frame whose synthetic colour this is; false for any other colour. */
    static bool identify (juce::Colour, int& number, int& frame);

    static juce::Image makeSyntheticStrip (int number);

private:
    JUCE_DECLARE_NON_COPYABLE (PictureSeam)
};
