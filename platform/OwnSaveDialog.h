#pragma once

#include "platform/SaveDialog.h"
#include "platform/SaveDialogPanel.h"

namespace platform
{
    /** Our own save dialog, for where the system has none: a small window
        holding a SaveDialogPanel, on top of the plug-in's windows while open.
        Cancel, Escape and the close button answer with an empty file. */
    class OwnSaveDialog : public SaveDialog, public juce::DocumentWindow
    {
    public:
        OwnSaveDialog (const juce::String& title, const juce::File& start, const juce::String& pattern,
                       SaveDialogCallback onChosen);
        ~OwnSaveDialog() override;

        SaveDialogPanel& panel() { return content; }

        void closeButtonPressed() override;

    private:
        void finish (const juce::File& chosen);

        SaveDialogPanel content;
        SaveDialogCallback onChosen;
        bool answered = false;
    };
}
