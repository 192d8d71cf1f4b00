#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/ButtonLAF.h"
#include "presets/MToggleButton.h"

/** The preset browser panel. */
class MPresetManager
{
public:
    /** A question (check mark and cross) or a notice (check mark alone), shown
        inside the browser instead of in a window of its own. The owner fills in
        message, noticeOnly and the callbacks, calls resized() so the buttons
        follow noticeOnly, and shows the panel. */
    class WarningInlinePanel : public juce::Component
    {
    public:
        WarningInlinePanel();
        ~WarningInlinePanel() override;

        LAFs::ButtonLAF confirmLAF { LAFs::ButtonLAF::textButton, false, false };
        LAFs::ButtonLAF cancelLAF { LAFs::ButtonLAF::textButton, false, false };
        MToggleButton confirmButton;
        MToggleButton cancelButton;
        std::function<void()> onConfirm;
        std::function<void()> onCancel;
        juce::String message;
        bool noticeOnly = false;

        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WarningInlinePanel)
    };

    /** A one-line name field with a check mark and a cross: saving under a new
        name, naming a new folder, renaming. The typed text reaches the owner
        untouched; making a file name of it is the owner's work. */
    class SaveAsInlinePanel : public juce::Component, public juce::TextEditor::Listener
    {
    public:
        SaveAsInlinePanel();
        ~SaveAsInlinePanel() override;

        juce::TextEditor nameEditor;
        LAFs::ButtonLAF confirmLAF { LAFs::ButtonLAF::textButton, false, false };
        LAFs::ButtonLAF cancelLAF { LAFs::ButtonLAF::textButton, false, false };
        MToggleButton confirmButton;
        MToggleButton cancelButton;
        std::function<void (juce::String)> onConfirm;
        std::function<void()> onCancel;

        void paint (juce::Graphics&) override;
        void resized() override;
        void textEditorFocusLost (juce::TextEditor&) override;

    private:
        void confirm();
        void cancel();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveAsInlinePanel)
    };
};
