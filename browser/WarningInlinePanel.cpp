/*
 * Builds the confirm/cancel panel that shows a one-line message; it starts hidden, and its buttons
 * are set up by the shared panel helpers. Confirm calls onConfirm only if one is set, while cancel
 * calls onCancel or, when none is set, hides the panel.
 */
#include "browser/InlinePanelParts.h"
#include "browser/MPresetManager.h"

MPresetManager::WarningInlinePanel::WarningInlinePanel()
{
    InlinePanelParts::setUpButton (*this, confirmButton, confirmLAF, InlinePanelParts::checkMark, "Save");
    InlinePanelParts::setUpButton (*this, cancelButton, cancelLAF, InlinePanelParts::cross, "Cancel");

    confirmButton.onClick = [this] {
        if (onConfirm)
            onConfirm();
    };

    cancelButton.onClick = [this] {
        if (onCancel)
            onCancel();
        else
            setVisible (false);
    };

    setVisible (false);
}

MPresetManager::WarningInlinePanel::~WarningInlinePanel()
{
    // Detaches both buttons from their look-and-feels before the panel is torn down.
    confirmButton.setLookAndFeel (nullptr);
    cancelButton.setLookAndFeel (nullptr);
}

void MPresetManager::WarningInlinePanel::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = (float) getHeight();

    g.setFont (juce::Font (0.18f * h, juce::Font::plain));
    InlinePanelParts::paintBackground (g);
    g.setColour (juce::Colours::white);
    // The message sits in a band from 30% to 50% of the height, on one line, with a font at 18% of
    // the height; at height 100 that is y 30, band height 20 and font 18.
    g.drawFittedText (message, juce::Rectangle<int> (0, (int) (0.3f * h), w, (int) (0.2f * h)),
                      juce::Justification::centred, 1, 0.0f);
    InlinePanelParts::paintFrame (g, getLocalBounds());
}

void MPresetManager::WarningInlinePanel::resized()
{
    // noticeOnly is passed to the shared layout, which decides how the two buttons are placed.
    InlinePanelParts::placeButtons (getLocalBounds(), confirmButton, confirmLAF, cancelButton, cancelLAF, noticeOnly);
}
