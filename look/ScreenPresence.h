#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Whether a component can be seen: it and every component holding it are
    visible, and its window is on the desktop and mapped on screen (neither
    minimised nor inside a hidden host tab).

    The timer-driven parts of the editor ask this before they repaint, so that a
    window nobody sees costs next to nothing. The window system is asked about a
    window seen at most twice a second, about one not seen once per tick; tests
    replace the answer.
*/
class ScreenPresence
{
public:
    static bool isOnScreen (const juce::Component&);

    /** Repaints the area when the component can be seen, and returns true.
        Otherwise only tells the pictures kept of it and of the components
        holding it (PanelPicture) that the area changed, so they draw it again
        before the window shows them, and returns false. */
    static bool repaintIfSeen (juce::Component&, juce::Rectangle<int> area);

    /** Answers every question with this function instead; empty restores the
        window system's answer. */
    static void setAnswerForTesting (std::function<bool (const juce::Component&)>);

private:
    ScreenPresence() = delete;
};
