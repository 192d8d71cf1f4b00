#pragma once

#include "platform/FileDialog.h"
#include "platform/FileDialogPanel.h"

namespace platform
{
    /** Our own file dialog, for where the system has none: a small window
        holding a FileDialogPanel, on top of the plug-in's windows while open.
        Cancel, Escape and the close button answer with an empty file. */
    class OwnFileDialog : public FileDialog, public juce::DocumentWindow
    {
    public:
        OwnFileDialog (Purpose, const juce::String& title, const juce::File& start, const juce::String& pattern,
                       SaveDialogCallback onChosen);
        ~OwnFileDialog() override;

        FileDialogPanel& panel() { return content; }

        void closeButtonPressed() override;

    private:
        void finish (const juce::File& chosen);

        FileDialogPanel content;
        SaveDialogCallback onChosen;
        bool answered = false;
    };
}
