#include "look/FallbackTypeface.h"
#include "browser/InlinePanelParts.h"
#include "browser/MPresetManager.h"

MPresetManager::SaveAsInlinePanel::SaveAsInlinePanel()
{
    InlinePanelParts::setUpButton (*this, confirmButton, confirmLAF, InlinePanelParts::checkMark, "Save");
    InlinePanelParts::setUpButton (*this, cancelButton, cancelLAF, InlinePanelParts::cross, "Cancel");

    confirmButton.onClick = [this] { confirm(); };
    cancelButton.onClick = [this] { cancel(); };

    setVisible (false);
}

MPresetManager::SaveAsInlinePanel::~SaveAsInlinePanel()
{
    confirmButton.setLookAndFeel (nullptr);
    cancelButton.setLookAndFeel (nullptr);
}

juce::TextEditor& MPresetManager::SaveAsInlinePanel::nameEditor()
{
    if (field == nullptr)
    {
        field = std::make_unique<juce::TextEditor>();
        field->setLookAndFeel (fieldLook);
        field->setSelectAllWhenFocused (true);
        field->setTextToShowWhenEmpty ("Preset name", juce::Colours::grey);
        field->onReturnKey = [this] { confirm(); };
        field->onEscapeKey = [this] { cancel(); };

        // Beneath the buttons, as it always was.
        addAndMakeVisible (*field, 0);
        placeField();
    }

    return *field;
}

void MPresetManager::SaveAsInlinePanel::setNameLookAndFeel (juce::LookAndFeel* look)
{
    fieldLook = look;

    if (field != nullptr)
        field->setLookAndFeel (look);
}

void MPresetManager::SaveAsInlinePanel::visibilityChanged()
{
    // Never shown without its field, whoever shows it.
    if (isVisible())
    {
        nameEditor();
        return;
    }

    if (field == nullptr)
        return;

    // Not at once: the panel is hidden from the field's own return and escape
    // keys, and the field must outlive its own key handling.
    juce::MessageManager::callAsync ([panel = juce::Component::SafePointer<SaveAsInlinePanel> (this)] {
        if (panel != nullptr && ! panel->isVisible())
            panel->field.reset();
    });
}

void MPresetManager::SaveAsInlinePanel::confirm()
{
    if (onConfirm)
        onConfirm (nameEditor().getText());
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
    placeField();
    InlinePanelParts::placeButtons (getLocalBounds(), confirmButton, confirmLAF, cancelButton, cancelLAF, false);
}

void MPresetManager::SaveAsInlinePanel::placeField()
{
    if (field == nullptr)
        return;

    const auto w = (float) getWidth();
    const auto h = getHeight();

    field->applyFontToAllText (FallbackTypeface::apply (juce::Font (0.15f * (float) h, juce::Font::plain)));

    // Its row in double and its height in single precision; the two agree for
    // every panel height up to at least 1000.
    field->setBounds ((int) (0.2f * w), (int) (0.2 * (double) h), (int) (0.6f * w), (int) (0.2f * (float) h));
}

void MPresetManager::SaveAsInlinePanel::textEditorFocusLost (juce::TextEditor&)
{
}
