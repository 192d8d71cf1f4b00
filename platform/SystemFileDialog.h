#pragma once

#include "platform/FileDialog.h"

#include <string>
#include <vector>

namespace platform
{
    class ProgramRun;

    /** The system's own file dialog, zenity or kdialog found on PATH, run as a
        program of its own: the start place goes to it and the answer comes
        back as bytes, so a path that is no text reaches nothing that takes it
        for text. Both programs, saving, ask themselves before a file is
        overwritten. */
    class SystemFileDialog : public FileDialog
    {
    public:
        /** The dialog, open; null when neither program is there. */
        static std::unique_ptr<FileDialog> open (Purpose, const juce::String& title, const juce::File& start,
                                                 const juce::String& pattern, SaveDialogCallback onChosen);

        ~SystemFileDialog() override;

        /** The program's process id while it runs (tests look for it). */
        int processId() const;

        /** The file an answer names: its one line, an absolute path, read as
            bytes from the disk; an empty file for anything else. */
        static juce::File fileOfAnswer (const std::string& output);

    private:
        explicit SystemFileDialog (std::unique_ptr<ProgramRun>);

        std::unique_ptr<ProgramRun> run;
    };
}
