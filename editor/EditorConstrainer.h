#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor window's limits and fixed proportions for every size the user
    or the host asks for, with one exception: the whole of the area its parent
    gives it is taken as it is. Some hosts keep their window's size whatever
    the editor asks for, and their plug-in wrapper then fits the editor to that
    window; held to the panel's proportions, the editor would stick out of it
    (cut off) or leave part of it bare. Given the whole area, the editor draws
    the panel whole inside it, letterboxed.
*/
class EditorConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    explicit EditorConstrainer (juce::Component& editorToConstrain) : editor (editorToConstrain) {}

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous, const juce::Rectangle<int>& limits,
                      bool isStretchingTop, bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight) override;

    /** The parent's whole area in the editor's own units, at the origin; empty without a parent. */
    juce::Rectangle<int> parentArea() const;

private:
    juce::Component& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorConstrainer)
};
