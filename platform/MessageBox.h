#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace platform
{
    /** Tells the user something: an information box with the title, the message and
        one "OK" button. Returns at once; nothing waits for the box. */
    void showMessageBox (const juce::String& title, const juce::String& message);

    using MessageBoxFunction = std::function<void (const juce::String& title, const juce::String& message)>;

    /** Replaces the box (headless tests record what would be shown); an empty
        function restores the real one. Message thread only. */
    void setMessageBoxForTesting (MessageBoxFunction replacement);

    /** Asks the user: a question box with "Yes" and "No". Returns at once;
        answered is called on the message thread with true for "Yes" only
        (closing the box is "No"). */
    void askQuestion (const juce::String& title, const juce::String& message, std::function<void (bool yes)> answered);

    using QuestionFunction = std::function<void (const juce::String& title, const juce::String& message,
                                                 std::function<void (bool yes)> answered)>;

    /** Replaces the question box as setMessageBoxForTesting does the message box. */
    void setQuestionForTesting (QuestionFunction replacement);
}
