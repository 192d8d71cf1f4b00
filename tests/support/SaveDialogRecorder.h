#pragma once

#include "platform/FileDialog.h"

namespace testenv
{
    /** Stands in for the save dialog while it lives: records what it was opened
        with and lets the test answer (a file, or cancel with an empty file). */
    struct SaveDialogRecorder
    {
        SaveDialogRecorder()
        {
            platform::setSaveDialogForTesting ([this] (const juce::String& t, const juce::File& s, const juce::String& p, platform::SaveDialogCallback callback) {
                ++opened;
                title = t;
                start = s;
                pattern = p;
                pending = std::move (callback);
            });
        }

        ~SaveDialogRecorder() { platform::setSaveDialogForTesting ({}); }

        void answer (const juce::File& chosen)
        {
            auto callback = std::move (pending);
            pending = nullptr;

            if (callback)
                callback (chosen);
        }

        int opened = 0;
        juce::String title, pattern;
        juce::File start;
        platform::SaveDialogCallback pending;

        SaveDialogRecorder (const SaveDialogRecorder&) = delete;
        SaveDialogRecorder& operator= (const SaveDialogRecorder&) = delete;
    };
}
