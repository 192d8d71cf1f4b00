#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace platform
{
    /** A small modeless window: the title in the native title bar and the message
        centred in white smoke on dark grey, 300 x 200, closed with Escape. Returns at
        once; the window owns its label. */
    void showWarningDialog (const juce::String& title, const juce::String& message);

    using WarningDialogFunction = std::function<void (const juce::String& title, const juce::String& message)>;

    /** Replaces the window (headless tests record what would be shown); an empty
        function restores the real one. Message thread only. */
    void setWarningDialogForTesting (WarningDialogFunction replacement);
}
