#pragma once

#include "look/PictureStore.h"

class AnimationFrames;

/** Changes how the shared pictures are made for as long as it lives, and
    counts their decodes (tests and review sheets).

    With synthetic frames every frame of every picture number is one solid
    colour naming the number and the frame (colourOf / identify), at whatever
    size it is asked for, so a drawn pixel tells which frame of which picture
    was drawn. Synthetic frames never share pixels between numbers. Creating
    and destroying a seam drops every cached frame and count, and restores the
    store's budget.
*/
class PictureSeam
{
public:
    explicit PictureSeam (bool syntheticFrames = true);
    ~PictureSeam();

    /** Decodes of the number (or all) since the seam was made. */
    int decodes (int number) const;
    int totalDecodes() const;

    /** Synthetic frames made on the message thread (in a paint) since the
        seam was made; the rest were made on the store's workers. */
    static int decodesOnMessageThread();

    /** Frames the store holds, of a picture (by number) or of all. */
    int cachedFrames (int number) const;
    int cachedFrames() const;

    static juce::Colour colourOf (int number, int frame);

    /** The number and frame whose synthetic colour this is; false for any other colour. */
    static bool identify (juce::Colour, int& number, int& frame);

    /** Delivers messages until every frame asked for ahead of a paint is in
        the store and its callers told, as the message loop would between
        two ticks; false when that never happens (the pump's time limit). */
    static bool waitForPrepared();

    /** Delivers messages until every frame asked for is made and a change of
        look under way (LookChange) is shown whole: what a window shows a
        moment after a switch of theme, layout or size. */
    static bool waitForNewLook();

    /** Waits until every frame and step of the animation is made; false when
        its job failed. No time limit: a loaded machine takes what it takes,
        and the test runner's own limit stops a hang. */
    static bool waitUntilComplete (const AnimationFrames& frames);

    /** A whole strip of the inventory's size in synthetic colours. */
    static juce::Image makeSyntheticStrip (int number);

private:
    JUCE_DECLARE_NON_COPYABLE (PictureSeam)
};
