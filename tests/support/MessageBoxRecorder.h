#pragma once

#include "platform/MessageBox.h"

#include <utility>
#include <vector>

namespace testenv
{
    /** Records every message box and question shown while it exists, in place
        of the real boxes (which need a display). A question is answered at
        once with answer: "No" unless the test says otherwise. */
    struct MessageBoxRecorder
    {
        using Box = std::pair<juce::String, juce::String>;

        MessageBoxRecorder()
        {
            platform::setMessageBoxForTesting ([this] (const juce::String& title, const juce::String& message) { boxes.emplace_back (title, message); });
            platform::setQuestionForTesting ([this] (const juce::String& title, const juce::String& message, std::function<void (bool)> answered) {
                questions.emplace_back (title, message);

                if (answered != nullptr)
                    answered (answer);
            });
        }

        ~MessageBoxRecorder()
        {
            platform::setMessageBoxForTesting ({});
            platform::setQuestionForTesting ({});
        }

        std::vector<Box> boxes, questions;
        bool answer = false;

        MessageBoxRecorder (const MessageBoxRecorder&) = delete;
        MessageBoxRecorder& operator= (const MessageBoxRecorder&) = delete;
    };
}
