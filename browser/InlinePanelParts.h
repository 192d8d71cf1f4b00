#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "look/ButtonLAF.h"
#include "look/MToggleButton.h"

/** What the browser's two inline panels share: their buttons, background and
    the placement of the check mark and the cross. */
namespace InlinePanelParts
{
    /** Makes a check-mark ("Save") or cross ("Cancel") text button of the panel. */
    void setUpButton (juce::Component& panel, MToggleButton& button, LAFs::ButtonLAF& look,
                      const juce::String& text, const juce::String& tooltip);

    /** The dark, see-through background. */
    void paintBackground (juce::Graphics&);

    /** The light-grey frame round the panel. */
    void paintFrame (juce::Graphics&, juce::Rectangle<int> bounds);

    /** Places the cross at 30 % and the check mark at 50 % of the width, or the
        check mark alone at 40 % (noticeOnly), and gives each look its button's size. */
    void placeButtons (juce::Rectangle<int> bounds,
                       MToggleButton& confirmButton, LAFs::ButtonLAF& confirmLook,
                       MToggleButton& cancelButton, LAFs::ButtonLAF& cancelLook,
                       bool noticeOnly);

    inline const juce::String checkMark { juce::CharPointer_UTF8 ("\xe2\x9c\x94") };
    inline const juce::String cross { juce::CharPointer_UTF8 ("\xe2\x9c\x98") };
}
