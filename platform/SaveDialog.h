#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace platform
{
    /** Receives the chosen file; an empty file when the dialog was cancelled. */
    using SaveDialogCallback = std::function<void (const juce::File& chosen)>;

    /** Asks where to save one file: the system's dialog, which asks itself before
        a chosen file is overwritten. Returns at once. holder owns the dialog while
        it is open (a new dialog replaces the one held; resetting holder cancels
        it), and the callback comes on the message thread. */
    void chooseFileToSave (std::unique_ptr<juce::FileChooser>& holder, const juce::String& title,
                           const juce::File& start, const juce::String& pattern, SaveDialogCallback onChosen);

    using SaveDialogFunction = std::function<void (const juce::String& title, const juce::File& start,
                                                   const juce::String& pattern, SaveDialogCallback onChosen)>;

    /** Replaces the dialog (headless tests answer it themselves); an empty
        function restores the real one. Message thread only. */
    void setSaveDialogForTesting (SaveDialogFunction replacement);
}
