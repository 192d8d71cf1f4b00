/*
 * An inline panel holding a name field and Save and Cancel buttons. It starts hidden. Return and
 * the Save button pass the typed text to onConfirm. Escape and the Cancel button call onCancel, or
 * hide the panel when onCancel is not set. Fonts and the positions of the field and buttons follow
 * the panel's size whenever it is resized.
 */
#include "editor/FallbackTypeface.h"
#include "presets/InlinePanelParts.h"
#include "presets/MPresetManager.h"

MPresetManager::SaveAsInlinePanel::SaveAsInlinePanel()
{
    addAndMakeVisible (nameEditor);
    InlinePanelParts::setUpButton (*this, confirmButton, confirmLAF, InlinePanelParts::checkMark, "Save");
    InlinePanelParts::setUpButton (*this, cancelButton, cancelLAF, InlinePanelParts::cross, "Cancel");

    nameEditor.setSelectAllWhenFocused (true);
    nameEditor.setTextToShowWhenEmpty ("Preset name", juce::Colours::grey);
    nameEditor.onReturnKey = [this] { confirm(); };
    nameEditor.onEscapeKey = [this] { cancel(); };

    confirmButton.onClick = [this] { confirm(); };
    cancelButton.onClick = [this] { cancel(); };

    setVisible (false);
}

MPresetManager::SaveAsInlinePanel::~SaveAsInlinePanel()
{
    // Each button is detached from its look-and-feel object before destruction, so neither keeps a
    // pointer to one that is gone.
    confirmButton.setLookAndFeel (nullptr);
    cancelButton.setLookAndFeel (nullptr);
}

void MPresetManager::SaveAsInlinePanel::confirm()
{
    // If onConfirm is not set, confirming does nothing and the panel stays open.
    if (onConfirm)
        onConfirm (nameEditor.getText());
}

void MPresetManager::SaveAsInlinePanel::cancel()
{
    if (onCancel)
        onCancel();
    else
        setVisible (false);
}

void MPresetManager::SaveAsInlinePanel::paint (juce::Graphics& g)
{
    InlinePanelParts::paintBackground (g);
    InlinePanelParts::paintFrame (g, getLocalBounds());
}

void MPresetManager::SaveAsInlinePanel::resized()
{
    const auto w = (float) getWidth();
    const auto h = getHeight();

    // The font height is 15% of the panel height. For a height of 100, the font is 15, and the
    // field sits at y 20 with height 20, from 20% of the width across 60% of it.
    nameEditor.applyFontToAllText (FallbackTypeface::apply (juce::Font (0.15f * (float) h, juce::Font::plain)));

    // Its row in double and its height in single precision; the two agree for
    // every panel height up to at least 1000.
    nameEditor.setBounds ((int) (0.2f * w), (int) (0.2 * (double) h), (int) (0.6f * w), (int) (0.2f * (float) h));

    InlinePanelParts::placeButtons (getLocalBounds(), confirmButton, confirmLAF, cancelButton, cancelLAF, false);
}

// Losing focus neither confirms nor cancels, so the panel stays open.
void MPresetManager::SaveAsInlinePanel::textEditorFocusLost (juce::TextEditor&)
{
}
