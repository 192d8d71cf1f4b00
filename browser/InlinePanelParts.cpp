/*
 * Shared helpers for the browser's inline panels. setUpButton attaches a toggle button and its
 * look to a panel, the two paint helpers draw the backdrop and the frame, and placeButtons lays
 * out the confirm and cancel buttons as fractions of the panel's size.
 */
#include "browser/InlinePanelParts.h"

namespace InlinePanelParts
{
    namespace
    {
        // Keeps a button's bounds and its look's image area the same size.
        void place (MToggleButton& button, LAFs::ButtonLAF& look, juce::Rectangle<int> area)
        {
            button.setBounds (area);
            look.setImageArea (area.getWidth(), area.getHeight());
        }
    }

    void setUpButton (juce::Component& panel, MToggleButton& button, LAFs::ButtonLAF& look,
                      const juce::String& text, const juce::String& tooltip)
    {
        panel.addAndMakeVisible (button);
        button.setLookAndFeel (&look);
        button.setButtonText (text);
        button.setTooltip (tooltip);
    }

    void paintBackground (juce::Graphics& g)
    {
        g.fillAll (juce::Colours::black);
        // Translucent grey is laid over opaque black, so nothing behind the panel shows through.
        g.fillAll (juce::Colours::darkgrey.withAlpha ((juce::uint8) 0x4c));
    }

    void paintFrame (juce::Graphics& g, juce::Rectangle<int> bounds)
    {
        g.setColour (juce::Colours::lightgrey);
        g.drawRect (bounds, 1);
    }

    void placeButtons (juce::Rectangle<int> bounds,
                       MToggleButton& confirmButton, LAFs::ButtonLAF& confirmLook,
                       MToggleButton& cancelButton, LAFs::ButtonLAF& cancelLook,
                       bool noticeOnly)
    {
        const auto w = (float) bounds.getWidth();
        const auto hf = (float) bounds.getHeight();
        const auto hd = (double) bounds.getHeight();

        // The check mark's row is computed in double and the cross's in single
        // precision; for some heights (90) they land one pixel apart.
        const auto confirmY = (int) (0.7 * hd);
        const auto cancelY = (int) (0.7f * hf);
        const auto buttonWidth = (int) (0.2f * w);
        const auto buttonHeight = (int) (0.25f * hf);

        // In notice mode the cancel button is hidden, so only the confirm button remains.
        cancelButton.setVisible (! noticeOnly);

        if (! noticeOnly)
            place (cancelButton, cancelLook, { (int) (0.3f * w), cancelY, buttonWidth, buttonHeight });

        // For w = 400 each button is 80 wide. In notice mode the confirm button spans 160 to 240,
        // centred. Otherwise cancel spans 120 to 200 and confirm spans 200 to 280, side by side.
        const auto confirmX = noticeOnly ? (int) (0.4f * w) : (int) (0.5f * w);
        place (confirmButton, confirmLook, { confirmX, confirmY, buttonWidth, buttonHeight });
    }
}
