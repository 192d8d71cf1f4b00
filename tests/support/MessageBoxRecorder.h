#pragma once

#include "platform/MessageBox.h"

#include <utility>
#include <vector>

namespace testenv
{
    /** Records every message box shown while it exists, in place of the real box
        (which needs a display). */
    struct MessageBoxRecorder
    {
        using Box = std::pair<juce::String, juce::String>;

        MessageBoxRecorder()
        {
            platform::setMessageBoxForTesting ([this] (const juce::String& title, const juce::String& message) { boxes.emplace_back (title, message); });
        }

        ~MessageBoxRecorder() { platform::setMessageBoxForTesting ({}); }

        std::vector<Box> boxes;

        MessageBoxRecorder (const MessageBoxRecorder&) = delete;
        MessageBoxRecorder& operator= (const MessageBoxRecorder&) = delete;
    };
}
