#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Whether a component can be seen: it and every component holding it are
    visible, and its window is on the desktop and mapped on screen (neither
    minimised nor inside a hidden host tab).

    The timer-driven parts of the editor ask this before they repaint, so that a
    window nobody sees costs nothing. The window system is asked at most once per
    window and tick; tests replace the answer.
*/
class ScreenPresence
{
public:
    static bool isOnScreen (const juce::Component&);

    /** Answers every question with this function instead; empty restores the
        window system's answer. */
    static void setAnswerForTesting (std::function<bool (const juce::Component&)>);

private:
    ScreenPresence() = delete;
};
