#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace platform
{
    /** An open file dialog. Deleting it closes the dialog without an answer:
        its callback never comes. */
    class FileDialog
    {
    public:
        virtual ~FileDialog() = default;

        enum class Purpose
        {
            save,
            open
        };
    };

    /** Receives the chosen file; an empty file when the dialog was cancelled. */
    using SaveDialogCallback = std::function<void (const juce::File& chosen)>;

    /** Asks where to save one file, in a dialog that asks itself before a
        chosen file is overwritten: the system's (zenity or kdialog, run by us)
        when there is one, otherwise our own. Names of any bytes come back
        exact (platform/DiskNames.h). Returns at once. holder owns the dialog
        while it is open (a new dialog replaces the one held; resetting holder
        cancels it), and the callback comes on the message thread. */
    void chooseFileToSave (std::unique_ptr<FileDialog>& holder, const juce::String& title, const juce::File& start,
                           const juce::String& pattern, SaveDialogCallback onChosen);

    /** Asks for one file to open, in the same way. */
    void chooseFileToOpen (std::unique_ptr<FileDialog>& holder, const juce::String& title, const juce::File& start,
                           const juce::String& pattern, SaveDialogCallback onChosen);

    using SaveDialogFunction = std::function<void (const juce::String& title, const juce::File& start,
                                                   const juce::String& pattern, SaveDialogCallback onChosen)>;

    /** Replaces the save dialog (headless tests answer it themselves); an
        empty function restores the real one. Message thread only. */
    void setSaveDialogForTesting (SaveDialogFunction replacement);

    /** Replaces the open dialog as setSaveDialogForTesting does the save dialog. */
    void setOpenDialogForTesting (SaveDialogFunction replacement);
}
