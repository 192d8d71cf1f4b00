#pragma once

#include "editor/PluginEditor.h"
#include "platform/WindowVisibility.h"
#include "support/MessagePump.h"
#include "support/XErrors.h"

#include <cstdlib>

namespace testenv
{
    /** Whether there is a screen to show windows on (the suite gives one). */
    inline bool hasDisplay()
    {
        return std::getenv ("DISPLAY") != nullptr && ! juce::Desktop::getInstance().getDisplays().displays.isEmpty();
    }

    /** The editor in a window of its own on the screen with its preset
        browser open, as a user has it before dragging into the browser. */
    inline MPresetManager& showWithBrowserOpen (PluginEditor& editor)
    {
        editor.addToDesktop (0);
        editor.setTopLeftPosition (40, 40);
        editor.setVisible (true);
        testpump::until ([&editor] {
            auto* peer = editor.getPeer();
            return peer != nullptr && platform::isNativeWindowViewable (peer->getNativeHandle());
        });

        auto& browser = editor.mainPanel.presetManager;
        browser.presetNameButton.onClick();
        testpump::throughPosted();
        return browser;
    }
}
