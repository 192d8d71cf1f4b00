#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Paints a component and everything inside it into nothing: each part runs
    its paint at the size and display scale it would be shown at, so that the
    pictures it draws ask for their frames, but not a pixel is drawn.

    When the whole look changes (theme, layout), the old one is still on the
    screen; painting it again with the new pictures standing in would cost a
    whole paint of the window for no visible change. A rehearsal costs the
    paints' own logic alone, and the window is painted once, when the frames
    of the new look are there.
*/
class Rehearsal
{
public:
    /** Runs the paints of the component and its children as a paint of the
        whole component at the given display scale would. */
    static void paint (juce::Component&, float scale);

    /** True when the context draws nothing (a rehearsal): work done only for
        the pixels, such as stretching a stand-in, can be left out. */
    static bool isRehearsal (juce::Graphics&);

private:
    Rehearsal() = delete;
};
